#pragma once
// The lexer's state and scanning; VqsLexer is its facade.

#include "vqs/vqsinput.h"
#include "vqs/vqslexer.h"
#include "vqs/vqstokencache.h"

namespace Omrel::VQS {

class VqsLexerImp {
public:
    using Token = VqsLexer::Token;

    VqsLexerImp(VqsInputStream* stream, VqsRuntimeErrorObserver* observer, int keywordCount,
                const VqsLexer::BIKeywordEntry* keywords);

    // Inline for the parser, which reads every token through here: text read again finds its token
    // already scanned, and only new text goes on to the scanner.
    Token getNextToken()
    {
        if (const VqsCachedToken* cached = m_Input->tokens().find(m_Input->getPosition()))
            return takeCached(*cached);
        return scanAndCache();
    }
    // The current token's texts: from its cache entry, or as just scanned when it has none.
    const wchar_t* text() const { return m_Text; }
    std::wstring_view textView() const { return {m_Text, m_TextLength}; }
    // The current identifier's interned name; null for a token the cache does not hold.
    const std::wstring* name() const { return m_Cached ? m_Cached->name : nullptr; }
    std::wstring_view tokenString() const { return m_Cached ? m_Cached->tokenString : m_TokenString; }
    std::wstring_view lastComment() const { return m_Cached ? m_Cached->comment : m_LastComment; }
    int intValue() const { return m_Cached ? m_Cached->intValue : m_Value.i; }
    double floatValue() const { return m_Cached ? m_Cached->floatValue : m_Value.d; }
    Token setPosition(const VqsLexerPosBase& pos);
    void adjustPositionAfterChange(int fromPos, int toPos, int newLen);
    Token reset();
    bool getRegExp(std::wstring& pattern, std::wstring& flags);

    VqsInputStream* m_Input;
    VqsRuntimeErrorObserver* m_Observer;
    int m_KeywordCount;
    const VqsLexer::BIKeywordEntry* m_Keywords;
    Token m_CurToken = VqsLexer::ttEOF;
    VqsLexerPosBase m_TokenStart;
    // The value of the current token: ttINT, ttFLOAT, or the NUL-terminated text of ttIDENT and ttSTRING.
    union {
        int i;
        double d;
        wchar_t text[VqsLexer::maxStringLength + 1];
    } m_Value;
    std::wstring m_TokenString;
    bool m_IsKeyword = false;
    std::wstring m_LastComment;
    // The cache entry of the current token; null while it is one the cache does not hold.
    const VqsCachedToken* m_Cached = nullptr;
    // The text of the last identifier, keyword or string; other tokens leave it as it was.
    const wchar_t* m_Text = m_Value.text;
    size_t m_TextLength = 0;
    int m_ErrorCount = 0;

private:
    Token takeCached(const VqsCachedToken& cached)
    {
        m_Cached = &cached;
        m_TokenStart.m_Offset = cached.start;
        m_IsKeyword = cached.isKeyword;
        if (cached.hasText) {
            m_Text = cached.text.data();
            m_TextLength = cached.text.size();
        }
        m_Input->setPosition(cached.end);
        return m_CurToken = cached.token;
    }
    Token scanAndCache();
    Token scanToken();
    void error(const wchar_t* text);
    int readLineComment();
    void readBlockComment();
    // The character after an operator's first one completes a pair (second or altSecond) or is given back.
    Token pair(Token single, int second, Token pairToken, int altSecond = noCharacter, Token altToken = 0);
    static constexpr int noCharacter = -2;
    Token readIdentifier(int first);
    Token readString(int quote);
    Token stringError(int length, const wchar_t* text);
    int readUnicodeEscape();
    Token readNumber(int first);
};

} // namespace Omrel::VQS
