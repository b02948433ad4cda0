#pragma once
// The text buffer a lexer reads character by character, bound to one file's text from the
// source provider. Reads take no lock; the lock guards name, text and read position against
// the main thread, which moves them when the user edits a paused script.

#include "omrellib/_assert.h"
#include "vqs/vqslexerpos.h"
#include "vqs/vqslineindex.h"
#include "vqs/vqstextchange.h"
#include "vqs/vqstokencache.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Omrel::VQS {

class VqsInputStream {
public:
    static constexpr int EndOfStream = -1;

    VqsInputStream();
    explicit VqsInputStream(const std::wstring& fileName);
    ~VqsInputStream();
    VqsInputStream(const VqsInputStream&) = delete;
    VqsInputStream& operator=(const VqsInputStream&) = delete;

    int getChar() { return m_Pos < m_StrSize ? m_Str[m_Pos++] : EndOfStream; }
    void ungetChar(int c)
    {
        if (c != EndOfStream && m_Pos > 0)
            --m_Pos;
    }
    void setPosition(int pos)
    {
        DBG_ASSERT(pos <= m_StrSize);
        m_Pos = pos;
    }
    int getPosition() const { return m_Pos; }

    // The bound file's name, copied under the lock for readers on other threads.
    std::wstring getFileName() const;

    // Binds the stream to a file's text (the same name only rewinds); throws VqsException when the
    // file cannot be read, keeping the previous binding.
    void setFileName(const std::wstring& fileName);

    // The text between two positions of one file; a negative span runs to the end of the text.
    std::wstring getContentRange(const VqsLexerPosBase& fromPos, const VqsLexerPosBase& toPos);

    // "line L col C" (1-based) of an offset in the stream's own text.
    std::wstring pos2descr(int offset);

    bool canChangeContent(int fromPos, int toPos);
    // The bound file's text after the provider's change; the read position follows it.
    void contentChanged(const std::wstring& newText, const VqsTextChange& change);

    // The tokens already scanned from the bound text; the owning thread's lexer reads and fills it.
    VqsTokenCache& tokens() { return m_Current->tokens; }
    // The one string of an identifier for every text the stream reads; it lives as long as the stream.
    const std::wstring& internName(std::wstring_view name) { return *m_Names.emplace(name).first; }
    // Lexers reading the stream come and go through these.
    void attachLexer() { ++m_Lexers; }
    void detachLexer() { --m_Lexers; }

private:
    // A text the stream has been bound to, kept with its tokens while the provider's text is the same.
    struct FileText {
        std::wstring text;
        VqsTokenCache tokens;
        uint64_t revision = 0; // the provider's revision of the text when it was taken
    };

    void bind(FileText& file);
    // Makes the edit to a copy of the text it was made to.
    void applyChange(FileText& file, const VqsTextChange& change);
    // The stream's text of a file, taken anew from the provider only when the provider's changed.
    FileText& textOf(const std::wstring& fileName);

    const wchar_t* m_Str;
    int m_StrSize = 0;
    int m_Pos = 0;
    std::wstring m_FileName;
    std::map<std::wstring, FileText> m_Texts;
    FileText* m_Current;
    std::unordered_set<std::wstring> m_Names;
    std::atomic<int> m_Lexers{0};
    mutable std::recursive_mutex m_CS;
    // Built on the first line query after a change of the text.
    std::unique_ptr<VqsLineIndex> m_LineIndex;
};

} // namespace Omrel::VQS
