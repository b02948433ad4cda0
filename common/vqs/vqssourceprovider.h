#pragma once
// The process-wide cache of script texts: files are read once and shared, the IDE can put
// unsaved editor text in place of a file, and edits of a paused script move every registered
// position, stream and lexer of that file, or are refused when they cut into text still needed.

#include "omrellib/_btree.h"
#include "omrellib/_vector.h"
#include "vqs/vqslexerpos.h"
#include "vqs/vqslineindex.h"
#include "vqs/vqstextchange.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Omrel::VQS {

class VqsInputStream;
class VqsLexer;

class VqsSourceProvider {
public:
    VqsSourceProvider() = default;
    virtual ~VqsSourceProvider();
    VqsSourceProvider(const VqsSourceProvider&) = delete;
    VqsSourceProvider& operator=(const VqsSourceProvider&) = delete;

    // The cached text; with readIfMissing a file not yet cached is read from disk (VqsException
    // "Cannot read file <name>" when it cannot be opened, read or decoded; nothing is cached then).
    std::wstring getFileContent(const std::wstring& fileName, bool readIfMissing);
    // Whether text is cached for the name; nothing is read.
    bool holdsFileContent(const std::wstring& fileName);
    // A number that changes whenever the cached text of the file is set or edited, and is never given
    // twice; 0 when the file is not cached. A reader that keeps a copy of the text takes it anew only
    // when this changed, instead of copying and comparing the whole text at every return to the file.
    uint64_t textRevision(const std::wstring& fileName);
    // The edits that took the file's text from that revision to the current one, oldest first, for a
    // reader that keeps a copy of the text; none when they are no longer all kept.
    std::optional<std::vector<VqsTextChange>> changesSince(const std::wstring& fileName, uint64_t revision);
    // Caches editor text for a file; throws VqsException when the cache holds a different text. A text
    // whose UTF-8 bytes pass the bound of a script file is not taken: reading the name then fails as
    // reading such a file does.
    void overrideFileContent(const std::wstring& fileName, const std::wstring& text);
    // Drops a file unless a position, stream or lexer still uses it.
    bool discardFileContent(const std::wstring& fileName);
    // Replaces [fromPos, toPos) of a cached file by newText; false (nothing changed) when the edit
    // cuts into a registered position or a stream's read position, or takes the text past the bound
    // of a script file. A range outside the text throws VqsException.
    [[nodiscard]] bool contentChanged(const std::wstring& fileName, int fromPos, int toPos, const std::wstring& newText);
    // Empties the cache; throws VqsException while positions are registered.
    void clearBuffers();

    // 0-based line and column of an offset in a cached file; false when the file is not cached.
    bool lineAndColumn(const std::wstring& fileName, int offset, int& line, int& column);

    void registerLexerPos(VqsLexerPos* pos);
    void unregisterLexerPos(VqsLexerPos* pos);
    virtual void registerStream(VqsInputStream* stream);
    virtual void unregisterStream(VqsInputStream* stream);
    virtual void registerLexer(VqsLexer* lexer);
    virtual void unregisterLexer(VqsLexer* lexer);

    // Streams take this before their own lock when they read through the provider.
    std::recursive_mutex& criticalSection() { return m_CS; }

private:
    // A cached text's revision, and its length in UTF-8, which the bound of a script file limits.
    struct TextFacts {
        uint64_t revision;
        size_t utf8Bytes;
    };

    void cache(const std::wstring& fileName, const std::wstring& text, size_t utf8Bytes);
    void keepChange(const std::wstring& fileName, VqsTextChange change);
    VqsLexerPosSet* posSet(const std::wstring& fileName) const;
    int registeredPositionCount() const;
    void dropAll();

    Containers::Map<std::wstring, std::wstring> m_FileContents;
    Containers::Map<std::wstring, VqsLexerPosSet*> m_PosSets;
    Containers::Vector<VqsLexer*> m_Lexers;
    Containers::Vector<VqsInputStream*> m_Streams;
    std::recursive_mutex m_CS;
    // Line starts of cached texts, built on the first line query and dropped with any change.
    std::map<std::wstring, VqsLineIndex> m_LineIndexes;
    // Entered and dropped with each cached text.
    Containers::Map<std::wstring, TextFacts> m_Facts;
    // The last edits of each cached text, a few and short; dropped with the text.
    std::map<std::wstring, std::deque<VqsTextChange>> m_RecentChanges;
    uint64_t m_LastRevision = 0;
    // Names whose page text was too large to take: none of them is cached.
    std::set<std::wstring> m_Refused;
};

extern VqsSourceProvider vqsSourceProvider;

} // namespace Omrel::VQS
