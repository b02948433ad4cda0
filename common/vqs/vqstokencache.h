#pragma once
// The tokens of one script text, kept by the read position they were scanned from: loops and calls
// read the same text again and again, and find each token already scanned, its value converted.

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Omrel::VQS {

// Small and without strings of its own, as a long script keeps hundreds of thousands of them: its
// texts lie in the cache's text blocks, or, for an identifier, in the stream's interned name.
struct VqsCachedToken {
    int token;
    int start; // where the token starts, behind blanks and comments
    int end; // the read position behind it
    bool isKeyword;
    bool hasText; // an identifier, a keyword or a string
    int intValue;
    double floatValue;
    std::wstring_view text; // an identifier's name or a string's value, NUL-terminated
    // An identifier's name once more, the stream's one string for it: look-ups key by its address.
    const std::wstring* name;
    std::wstring_view tokenString;
    std::wstring_view comment;
};

class VqsTokenCache {
public:
    // Forgets every position, for a new text of that length. While a lexer reads the text, tokens
    // handed out stay valid: it may still hold the one it read before the text changed. Otherwise
    // they go, or every edit of a long script would keep all of its tokens once more.
    void reset(size_t textLength, bool lexerReading);
    size_t size() const { return m_Tokens.size(); }
    const VqsCachedToken* find(int pos) const
    {
        const size_t at = static_cast<size_t>(pos);
        return at < m_Index.size() ? m_Index[at] : nullptr;
    }
    const VqsCachedToken& add(int pos, const VqsCachedToken& token);
    // A NUL-terminated copy of text that lives as long as the tokens.
    std::wstring_view keep(std::wstring_view text);

private:
    std::vector<const VqsCachedToken*> m_Index; // by read position; null when not scanned yet
    std::deque<VqsCachedToken> m_Tokens; // never moved, never removed
    std::vector<std::unique_ptr<wchar_t[]>> m_TextBlocks; // never moved, never removed
    wchar_t* m_BlockNext = nullptr; // the free rest of the last block
    wchar_t* m_BlockEnd = nullptr;
    size_t m_TextLength = 0;
};

} // namespace Omrel::VQS
