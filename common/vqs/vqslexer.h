#pragma once
// The script language's lexer: tokens one at a time on the parser's demand, moved to any
// position of any cached file, comments before a token kept as its description text, regular
// expression literals read only when the parser asks, and edits of a paused script followed.

#include "vqs/vqslexerpos.h"
#include "vqs/vqstokens.h"

#include <memory>
#include <string>
#include <string_view>

namespace Omrel::VQS {

class VqsInputStream;
class VqsLexerImp;
class VqsRuntimeErrorObserver;

class VqsLexer {
public:
    // Single characters are their own code; the named codes follow them in the order of VQS_TOKENS.
    using Token = int;
    enum : Token {
        ttEOF = -1, // end of input
        ttERROR = 0, // after an error the observer let pass
        ttDIV = '/',
        ttTILDE = '~', // the last single character
#define VQS_TOKEN_CODE(name, spelling, role) tt##name,
        VQS_TOKENS(VQS_TOKEN_CODE)
#undef VQS_TOKEN_CODE
    };
    static_assert(ttEQ == vqsFirstNamedCode && ttIDENT == 139 && ttNULL == 151 && ttTHROW == 167);
    static constexpr int tokenCodeCount = ttTHROW + 1;

    // Keyword tables are strictly ascending by wcscmp; lookups bisect them.
    struct BIKeywordEntry {
        const wchar_t* text;
        Token token;
    };

    static constexpr int maxIdentLength = 64;
    static constexpr int maxStringLength = 4096;

    VqsLexer(VqsInputStream* stream, VqsRuntimeErrorObserver* observer, int keywordCount, const BIKeywordEntry* keywords);
    ~VqsLexer();
    VqsLexer(const VqsLexer&) = delete;
    VqsLexer& operator=(const VqsLexer&) = delete;

    Token getNextToken();
    Token getCurToken() const { return *m_CurToken; }
    const wchar_t* getIdentName() const;
    // The same name with its length, for the parser's hot paths.
    std::wstring_view getIdentView() const;
    const wchar_t* getStringValue() const;
    int getIntValue() const;
    double getFloatValue() const;
    std::wstring getTokenString() const;
    const VqsLexerPosBase& getTokenStartPosition() const;
    // Where reading stands: right behind the current token.
    void getPosition(VqsLexerPos& pos) const;
    void getPosition(VqsLexerPosUnmanaged& pos) const;
    VqsInputStream* getInputStream() const;
    std::wstring getLastComment() const;
    bool wasCommentBeforeCurToken() const;
    bool isKeyword() const;

    // Binds the stream to the position's file and reads the first token at or after it.
    Token setPosition(const VqsLexerPosBase& pos);
    // Follows an edit of the stream's file; called by the source provider.
    void adjustPositionAfterChange(int fromPos, int toPos, int newLen);
    Token reset();
    // After a "/" token where an operand must stand: the literal's pattern and flags.
    bool getRegExp(std::wstring& pattern, std::wstring& flags);

    static std::wstring token2str(Token token);

    // For the parser's own reads, which skip this facade.
    VqsLexerImp& imp() const { return *m_Imp; }

private:
    std::unique_ptr<VqsLexerImp> m_Imp;
    // The implementation's current token, read inline: the parser asks for it at every step.
    const Token* m_CurToken;
};

// The keywords of VQS_TOKENS ascending by their texts.
extern const VqsLexer::BIKeywordEntry* const VqsKeywords;
extern const int VqsKeywordCount;

// 1 to 64 characters, a letter first, then letters, digits or "_"; keywords pass too.
bool vqsIsValidIdent(const std::wstring& text);
// What the parser reads as an identifier: vqsIsValidIdent, and no keyword.
bool vqsIsIdentifier(const std::wstring& text);

} // namespace Omrel::VQS
