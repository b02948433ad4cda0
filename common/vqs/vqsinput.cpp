#include "vqs/vqsinput.h"

#include "omrellib/_assert.h"
#include "vqs/vqssourceprovider.h"

#include <algorithm>

namespace Omrel::VQS {

VqsInputStream::VqsInputStream()
{
    bind(m_Texts[m_FileName]);
    vqsSourceProvider.registerStream(this);
}

// Delegating: when setFileName throws, the destructor runs and takes the stream off the list.
VqsInputStream::VqsInputStream(const std::wstring& fileName) : VqsInputStream()
{
    setFileName(fileName);
}

VqsInputStream::~VqsInputStream()
{
    vqsSourceProvider.unregisterStream(this);
}

std::wstring VqsInputStream::getFileName() const
{
    std::lock_guard lock(m_CS);
    return m_FileName;
}

void VqsInputStream::bind(FileText& file)
{
    m_Current = &file;
    m_Str = file.text.c_str();
    m_StrSize = static_cast<int>(file.text.size());
    m_LineIndex.reset();
}

void VqsInputStream::setFileName(const std::wstring& fileName)
{
    // Calls and loops come back to the bound file all the time. Only this thread renames the
    // stream, so it reads the name without a lock.
    if (fileName == m_FileName) {
        m_Pos = 0;
        return;
    }
    std::lock_guard providerLock(vqsSourceProvider.criticalSection());
    std::lock_guard lock(m_CS);
    FileText& file = fileName.empty() ? m_Texts[fileName] : textOf(fileName);
    m_FileName = fileName;
    bind(file);
    m_Pos = 0;
}

VqsInputStream::FileText& VqsInputStream::textOf(const std::wstring& fileName)
{
    // An include or a call returns to its file as often as the script says: copying and comparing
    // the whole text at each return would cost the length of the script each time.
    const uint64_t revision = vqsSourceProvider.textRevision(fileName);
    const auto kept = m_Texts.find(fileName);
    if (revision != 0 && kept != m_Texts.end()) {
        if (kept->second.revision == revision)
            return kept->second;
        // A few edits behind, as the analysis of a page is after each key: the same edits are made here.
        if (const auto changes = vqsSourceProvider.changesSince(fileName, kept->second.revision)) {
            for (const VqsTextChange& change : *changes)
                applyChange(kept->second, change);
            return kept->second;
        }
    }
    // Read first: a file that cannot be read leaves the stream as it was.
    std::wstring text = vqsSourceProvider.getFileContent(fileName, true);
    FileText& file = m_Texts[fileName];
    // The provider's text may have changed while the stream read another file.
    if (file.text != text) {
        file.text = std::move(text);
        file.tokens.reset(file.text.size(), m_Lexers > 0);
    }
    file.revision = vqsSourceProvider.textRevision(fileName);
    return file;
}

std::wstring VqsInputStream::getContentRange(const VqsLexerPosBase& fromPos, const VqsLexerPosBase& toPos)
{
    std::lock_guard providerLock(vqsSourceProvider.criticalSection());
    std::lock_guard lock(m_CS);
    DBG_ASSERT(fromPos.getFileName()==toPos.getFileName());
    // A verify quotes its argument this way at every call: the text is read where it lies, not copied.
    const std::wstring& text = fromPos.getFileName() == m_FileName ? m_Current->text : textOf(fromPos.getFileName()).text;
    const size_t from = std::min<size_t>(std::max(fromPos.m_Offset, 0), text.size());
    const int count = toPos.m_Offset - fromPos.m_Offset;
    return count < 0 ? text.substr(from) : text.substr(from, count);
}

std::wstring VqsInputStream::pos2descr(int offset)
{
    std::lock_guard lock(m_CS);
    if (!m_LineIndex)
        m_LineIndex = std::make_unique<VqsLineIndex>(m_Current->text);
    return describeLineColumn(*m_LineIndex, offset);
}

bool VqsInputStream::canChangeContent(int fromPos, int toPos)
{
    std::lock_guard lock(m_CS);
    return m_Pos < fromPos || m_Pos >= toPos;
}

void VqsInputStream::applyChange(FileText& file, const VqsTextChange& change)
{
    change.applyTo(file.text);
    file.revision = change.revisionAfter;
    file.tokens.reset(file.text.size(), m_Lexers > 0);
}

void VqsInputStream::contentChanged(const std::wstring& newText, const VqsTextChange& change)
{
    std::lock_guard lock(m_CS);
    // A copy of the text the edit was made to takes the same edit: a key in a long script must not copy
    // the script. Another copy takes the whole new text.
    if (m_Current->revision == change.revisionBefore) {
        applyChange(*m_Current, change);
    } else {
        m_Current->text = newText;
        m_Current->revision = change.revisionAfter;
        m_Current->tokens.reset(newText.size(), m_Lexers > 0);
    }
    bind(*m_Current);
    if (m_Pos >= change.to)
        m_Pos += static_cast<int>(change.inserted.size()) - (change.to - change.from);
    else if (m_Pos >= change.from)
        m_Pos = change.from;
}

} // namespace Omrel::VQS
