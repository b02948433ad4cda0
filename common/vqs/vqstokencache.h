#pragma once
// The tokens of one script text, kept by the read position they were scanned from: loops and calls
// read the same text again and again, and find each token already scanned, its value converted.

#include <deque>
#include <string>
#include <vector>

namespace Omrel::VQS {

struct VqsCachedToken {
    int token;
    int start; // where the token starts, behind blanks and comments
    int end; // the read position behind it
    bool isKeyword;
    bool hasText; // an identifier, a keyword or a string
    int intValue;
    double floatValue;
    std::wstring text; // an identifier's name or a string's value
    // An identifier's name once more, the stream's one string for it: look-ups key by its address.
    const std::wstring* name;
    std::wstring tokenString;
    std::wstring comment;
};

class VqsTokenCache {
public:
    // Forgets every position, for a new text of that length. While a lexer reads the text, tokens
    // handed out stay valid: it may still hold the one it read before the text changed. Otherwise
    // they go, or every edit of a long script would keep all of its tokens once more.
    void reset(size_t textLength, bool lexerReading)
    {
        m_Index.clear();
        if (!lexerReading)
            m_Tokens.clear();
        m_TextLength = textLength;
    }
    size_t size() const { return m_Tokens.size(); }
    const VqsCachedToken* find(int pos) const
    {
        const size_t at = static_cast<size_t>(pos);
        return at < m_Index.size() ? m_Index[at] : nullptr;
    }
    const VqsCachedToken& add(int pos, VqsCachedToken token);

private:
    std::vector<const VqsCachedToken*> m_Index; // by read position; null when not scanned yet
    std::deque<VqsCachedToken> m_Tokens; // never moved, never removed
    size_t m_TextLength = 0;
};

} // namespace Omrel::VQS
