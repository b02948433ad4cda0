#include "vqs/vqssourceprovider.h"

#include "omrellib/_assert.h"
#include "omrellib/_debug.h"
#include "omrellib/_utf8.h"
#include "vqs/vqsdecode.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsfilebytes.h"
#include "vqs/vqsinput.h"
#include "vqs/vqslexer.h"

#include <algorithm>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

VqsSourceProvider vqsSourceProvider;

namespace {

// The reason as the end of an engine error's text, which a run's error message closes with a sentence
// of its own.
std::wstring asClause(std::wstring sentence)
{
    if (!sentence.empty() && sentence.back() == L'.')
        sentence.pop_back();
    return sentence;
}

VqsException cannotRead(const std::wstring& fileName, const std::wstring& reason)
{
    return VqsException(L"Cannot read file " + fileName + (reason.empty() ? L"" : L": " + asClause(reason)));
}

// A script's text and its length in UTF-8.
struct ScriptText {
    std::wstring text;
    size_t utf8Bytes;
};

// The text itself passes the bound, not the bytes of its file: a file in UTF-16 within the bound may
// hold more, and a page has no file yet.
VqsException tooMuchText(const std::wstring& fileName)
{
    return cannotRead(fileName, L"The file holds more than " + std::to_wstring(maxScriptFileBytes / mebibyte) +
                                    L" MB of text as UTF-8.");
}

// The whole file, or VqsException naming the file and why it could not be read or decoded. A text is
// bound as a script file is, in the bytes of its UTF-8, whether from a file or a page.
ScriptText readScriptFile(const std::wstring& fileName)
{
    std::string bytes;
    const VqsFileReadResult read = readFileBytes(fileName, bytes, maxScriptFileBytes);
    if (read.result == VqsFileRead::notOpened)
        throw cannotRead(fileName, L"");
    if (read.result != VqsFileRead::read)
        throw cannotRead(fileName, fileReadReason(read, maxScriptFileBytes));
    VqsDecodeResult decoded = decodeScriptBytes(bytes);
    if (!decoded.error.empty())
        throw cannotRead(fileName, decoded.error);
    // UTF-16 can take fewer bytes than the same text in UTF-8.
    const size_t utf8Bytes = utf8Length(decoded.text);
    if (utf8Bytes > maxScriptFileBytes)
        throw tooMuchText(fileName);
    return {std::move(decoded.text), utf8Bytes};
}

} // namespace

VqsSourceProvider::~VqsSourceProvider()
{
    // At exit nothing may throw; positions still registered would be a leak of their owners.
    dropAll();
}

void VqsSourceProvider::cache(const std::wstring& fileName, const std::wstring& text, size_t utf8Bytes)
{
    // The map copies what it is given: the text with its room goes in afterwards.
    m_FileContents.insert(fileName, std::wstring());
    *m_FileContents.lookup(fileName) = withRoomToGrow(text);
    m_PosSets.insert(fileName, new VqsLexerPosSet);
    m_Facts.insert(fileName, {++m_LastRevision, utf8Bytes});
    m_LineIndexes.erase(fileName);
    m_RecentChanges.erase(fileName);
}

VqsLexerPosSet* VqsSourceProvider::posSet(const std::wstring& fileName) const
{
    VqsLexerPosSet* set = nullptr;
    m_PosSets.find(fileName, set);
    return set;
}

std::wstring VqsSourceProvider::getFileContent(const std::wstring& fileName, bool readIfMissing)
{
    std::lock_guard lock(m_CS);
    // A reader's copy takes the edits made to the cached text: it gets the same room to grow.
    if (const std::wstring* cached = m_FileContents.lookup(fileName))
        return withRoomToGrow(*cached);
    if (m_Refused.contains(fileName))
        throw tooMuchText(fileName);
    DBG_ASSERT_TEXT(readIfMissing, "0");
    const ScriptText read = readScriptFile(fileName);
    DBG_TRACE(L"read %s: %d characters", fileName.c_str(), static_cast<int>(read.text.size()));
    cache(fileName, read.text, read.utf8Bytes);
    return withRoomToGrow(read.text);
}

bool VqsSourceProvider::holdsFileContent(const std::wstring& fileName)
{
    std::lock_guard lock(m_CS);
    // Every cached text has its position set; the set is found without copying the text.
    return posSet(fileName) != nullptr;
}

uint64_t VqsSourceProvider::textRevision(const std::wstring& fileName)
{
    std::lock_guard lock(m_CS);
    const TextFacts* facts = m_Facts.lookup(fileName);
    return facts ? facts->revision : 0;
}

void VqsSourceProvider::overrideFileContent(const std::wstring& fileName, const std::wstring& text)
{
    std::lock_guard lock(m_CS);
    if (const std::wstring* cached = m_FileContents.lookup(fileName)) {
        if (*cached != text)
            throw VqsException(L"File content is different from previously read source. Ignoring changes.");
        return;
    }
    const size_t utf8Bytes = utf8Length(text);
    if (utf8Bytes > maxScriptFileBytes) {
        m_Refused.insert(fileName);
        return;
    }
    m_Refused.erase(fileName);
    cache(fileName, text, utf8Bytes);
}

bool VqsSourceProvider::discardFileContent(const std::wstring& fileName)
{
    std::lock_guard lock(m_CS);
    m_Refused.erase(fileName);
    VqsLexerPosSet* set = posSet(fileName);
    if (!set)
        return true;
    if (set->count() > 0)
        return false;
    for (VqsInputStream* stream : m_Streams)
        if (stream->getFileName() == fileName)
            return false;
    for (VqsLexer* lexer : m_Lexers)
        if (lexer->getInputStream()->getFileName() == fileName)
            return false;
    delete set;
    m_PosSets.remove(fileName);
    m_FileContents.remove(fileName);
    m_Facts.remove(fileName);
    m_LineIndexes.erase(fileName);
    m_RecentChanges.erase(fileName);
    return true;
}

bool VqsSourceProvider::contentChanged(const std::wstring& fileName, int fromPos, int toPos, const std::wstring& newText)
{
    std::lock_guard lock(m_CS);
    // Edited where it lies: a key in a long script must not copy the script.
    std::wstring* text = m_FileContents.lookup(fileName);
    TextFacts* facts = m_Facts.lookup(fileName);
    VqsLexerPosSet* set = posSet(fileName);
    DBG_ASSERT_TEXT(set && text && facts, "0");
    // The editor reports ranges; one outside the cached text means editor and cache disagree.
    if (fromPos < 0 || fromPos > toPos || static_cast<size_t>(toPos) > text->size())
        throw VqsException(L"Edit range " + std::to_wstring(fromPos) + L" to " + std::to_wstring(toPos) +
                           L" lies outside the " + std::to_wstring(text->size()) + L" characters of " + fileName);
    const int newLen = static_cast<int>(newText.size());
    const std::wstring_view removed = std::wstring_view(*text).substr(fromPos, toPos - fromPos);
    const size_t utf8Bytes = facts->utf8Bytes - utf8Length(removed) + utf8Length(newText);
    if (utf8Bytes > maxScriptFileBytes)
        return false;
    if (!set->adjust(fromPos, toPos, newLen, false))
        return false;
    for (VqsInputStream* stream : m_Streams)
        if (stream->getFileName() == fileName && !stream->canChangeContent(fromPos, toPos))
            return false;

    const bool applied = set->adjust(fromPos, toPos, newLen, true);
    DBG_ASSERT(applied);
    VqsTextChange change{fromPos, toPos, newText, facts->revision, ++m_LastRevision};
    // The text first: a lexer re-reading its token below may look at line numbers of the new text.
    change.applyTo(*text);
    *facts = {change.revisionAfter, utf8Bytes};
    m_LineIndexes.erase(fileName);
    for (VqsInputStream* stream : m_Streams)
        if (stream->getFileName() == fileName)
            stream->contentChanged(*text, change);
    // After the streams: a lexer reads its stream's already moved read position.
    for (VqsLexer* lexer : m_Lexers)
        if (lexer->getInputStream()->getFileName() == fileName)
            lexer->adjustPositionAfterChange(fromPos, toPos, newLen);
    keepChange(fileName, std::move(change));
    return true;
}

void VqsSourceProvider::keepChange(const std::wstring& fileName, VqsTextChange change)
{
    // Enough for the keys typed while an analysis starts again; a reader further behind copies the text.
    constexpr size_t maxKept = 64, maxKeptCharacters = 64 * 1024;
    std::deque<VqsTextChange>& kept = m_RecentChanges[fileName];
    kept.push_back(std::move(change));
    size_t characters = 0;
    for (const VqsTextChange& each : kept)
        characters += each.inserted.size();
    while (!kept.empty() && (kept.size() > maxKept || characters > maxKeptCharacters)) {
        characters -= kept.front().inserted.size();
        kept.pop_front();
    }
}

std::optional<std::vector<VqsTextChange>> VqsSourceProvider::changesSince(const std::wstring& fileName,
                                                                           uint64_t revision)
{
    std::lock_guard lock(m_CS);
    const auto kept = m_RecentChanges.find(fileName);
    if (kept == m_RecentChanges.end())
        return std::nullopt;
    const auto first = std::find_if(kept->second.begin(), kept->second.end(),
                                    [revision](const VqsTextChange& change) { return change.revisionBefore == revision; });
    if (first == kept->second.end())
        return std::nullopt;
    return std::vector<VqsTextChange>(first, kept->second.end());
}

int VqsSourceProvider::registeredPositionCount() const
{
    int count = 0;
    for (Containers::Map<std::wstring, VqsLexerPosSet*>::Iterator it(m_PosSets); !it.atEnd; it++)
        count += it.data()->count();
    return count;
}

void VqsSourceProvider::clearBuffers()
{
    std::lock_guard lock(m_CS);
    // A registered position would point into a file that is gone; the caller must stop the run first.
    if (const int count = registeredPositionCount())
        throw VqsException(L"The script cache cannot be cleared while a script holds " + std::to_wstring(count) +
                           L" positions in it");
    dropAll();
}

void VqsSourceProvider::dropAll()
{
    std::lock_guard lock(m_CS);
    for (Containers::Map<std::wstring, VqsLexerPosSet*>::Iterator it(m_PosSets); !it.atEnd; it++)
        delete it.data();
    m_PosSets.clear();
    m_FileContents.clear();
    m_Facts.clear();
    m_LineIndexes.clear();
    m_RecentChanges.clear();
    m_Refused.clear();
}

bool VqsSourceProvider::lineAndColumn(const std::wstring& fileName, int offset, int& line, int& column)
{
    std::lock_guard lock(m_CS);
    auto index = m_LineIndexes.find(fileName);
    if (index == m_LineIndexes.end()) {
        const std::wstring* text = m_FileContents.lookup(fileName);
        if (!text)
            return false;
        index = m_LineIndexes.emplace(fileName, VqsLineIndex(*text)).first;
    }
    line = index->second.lineOf(offset);
    column = index->second.columnOf(offset);
    return true;
}

void VqsSourceProvider::registerLexerPos(VqsLexerPos* pos)
{
    std::lock_guard lock(m_CS);
    VqsLexerPosSet* set = posSet(pos->getFileName());
    DBG_ASSERT_TEXT(set, "0");
    set->add(pos);
    pos->m_Set = set;
}

void VqsSourceProvider::unregisterLexerPos(VqsLexerPos* pos)
{
    std::lock_guard lock(m_CS);
    DBG_ASSERT_TEXT(pos->m_Set, "0");
    pos->m_Set->remove(pos);
    pos->m_Set = nullptr;
}

void VqsSourceProvider::registerStream(VqsInputStream* stream)
{
    std::lock_guard lock(m_CS);
    m_Streams.push_back(stream);
}

void VqsSourceProvider::unregisterStream(VqsInputStream* stream)
{
    std::lock_guard lock(m_CS);
    m_Streams.removeFirst(stream);
}

void VqsSourceProvider::registerLexer(VqsLexer* lexer)
{
    std::lock_guard lock(m_CS);
    m_Lexers.push_back(lexer);
}

void VqsSourceProvider::unregisterLexer(VqsLexer* lexer)
{
    std::lock_guard lock(m_CS);
    m_Lexers.removeFirst(lexer);
}

} // namespace Omrel::VQS
