/*
 * Turns the characters of the input stream into tokens and keeps each one scanned without error in
 * the stream's token cache. A request for a token takes the cached entry at the reading position,
 * or else scans there and stores the result. The scanning helpers fill shared members with the
 * value, the source text and the comment, and give back the character they read too far. Errors go
 * to the observer, which may throw or return, so the state must hold up either way.
 */
#include "vqs/vqslexerimp.h"

#include "omrellib/_assert.h"
#include "omrellib/_wformat.h"
#include "vqs/vqscharclass.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsinput.h"

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <locale.h>

namespace Omrel::VQS {

namespace {

constexpr int EndOfStream = VqsInputStream::EndOfStream;

// Tokens whose text the lexer keeps: names, keywords and string values.
bool hasText(VqsLexer::Token token, bool isKeyword)
{
    return token == VqsLexer::ttIDENT || token == VqsLexer::ttSTRING || isKeyword;
}

// Number literals read the same whatever locale the process runs in.
locale_t cLocale()
{
    // Under a process locale with a decimal comma, plain strtod would stop at the point in 1.5 and
    // give 1. The object is made on the first call and kept.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

} // namespace

// Reads no token yet: the current one stays ttEOF until the first request. Stream, observer and
// keyword table are kept as bare pointers, so they must outlive the lexer.
VqsLexerImp::VqsLexerImp(VqsInputStream* stream, VqsRuntimeErrorObserver* observer, int keywordCount,
                         const VqsLexer::BIKeywordEntry* keywords)
    : m_Input(stream), m_Observer(observer), m_KeywordCount(keywordCount), m_Keywords(keywords),
      m_TokenStart(stream->getPosition(), stream->getFileName())
{
    m_Value.text[0] = 0;
    // readIdentifier bisects this table, so an entry out of order could make a keyword read as a
    // plain name. Equal neighbours fail the check too.
    bool ascending = true;
    for (int i = 1; i < keywordCount; ++i)
        ascending = ascending && std::wcscmp(keywords[i - 1].text, keywords[i].text) < 0;
    DBG_ASSERT_TEXT(ascending, "0");
}

// The count goes up before the observer is called. If the observer returns, scanning goes on and
// scanAndCache sees from the count that this token must stay out of the cache.
void VqsLexerImp::error(const wchar_t* text)
{
    ++m_ErrorCount;
    m_Observer->SyntaxError(text);
}

// Stores the entry under the offset where reading began, not where the token starts, so a later
// read also skips the blanks and comments. With two blanks at offset 3 and then x, the key is 3,
// the start 5 and the end 6.
VqsLexerImp::Token VqsLexerImp::scanAndCache()
{
    // Cleared first, so that after a throwing scan the accessors do not answer from the previous
    // token's entry.
    m_Cached = nullptr;
    const int from = m_Input->getPosition();
    const int errors = m_ErrorCount;
    const Token token = scanToken();
    const bool isText = hasText(token, m_IsKeyword);
    if (isText) {
        m_Text = m_Value.text;
        m_TextLength = std::wcslen(m_Value.text);
    }
    // A token with an error is scanned again each time, so that its error is reported each time.
    if (m_ErrorCount == errors) {
        VqsTokenCache& cache = m_Input->tokens();
        const std::wstring* name = token == VqsLexer::ttIDENT ? &m_Input->internName(textView()) : nullptr;
        const std::wstring_view text = name ? std::wstring_view(*name) : isText ? cache.keep(textView()) : std::wstring_view();
        // A name's or keyword's token string is its text; a string's is the literal as written.
        const std::wstring_view tokenString = isText && text == m_TokenString ? text : cache.keep(m_TokenString);
        // The union holds only the member written last, so i and d are read just for their own
        // token kinds and stored as 0 otherwise.
        m_Cached = &cache.add(from, {token, m_TokenStart.m_Offset, m_Input->getPosition(), m_IsKeyword, isText,
                                     token == VqsLexer::ttINT ? m_Value.i : 0,
                                     token == VqsLexer::ttFLOAT ? m_Value.d : 0.0, text, name, tokenString,
                                     cache.keep(m_LastComment)});
    }
    return token;
}

// Skips blanks and comments, then chooses the token by its first character. While skipping, the
// start moves only past a CR or a finished line comment, and to the end of an unterminated block
// comment. That place is what ttEOF reports; other tokens set their own start.
VqsLexerImp::Token VqsLexerImp::scanToken()
{
    m_TokenStart.m_Offset = m_Input->getPosition();
    m_LastComment.clear();
    m_IsKeyword = false;

    int c = m_Input->getChar();
    for (;;) {
        if (c == '/') {
            const int next = m_Input->getChar();
            if (next == '/') {
                // The character that ended the comment is already consumed, so the loop examines
                // it without reading another. Otherwise the end of input or a CR would be missed.
                c = readLineComment();
                continue;
            }
            if (next == '*') {
                readBlockComment();
                c = m_Input->getChar();
                continue;
            }
            m_Input->ungetChar(next);
            break;
        }
        if (c == '\r') {
            m_TokenStart.m_Offset = m_Input->getPosition();
            c = m_Input->getChar();
        } else if (vqsIsSpace(c)) {
            c = m_Input->getChar();
        } else if (c == EndOfStream) {
            return m_CurToken = VqsLexer::ttEOF;
        } else {
            break;
        }
    }
    m_TokenStart.m_Offset = m_Input->getPosition() - 1;
    m_TokenString.assign(1, static_cast<wchar_t>(c));

    switch (c) {
    case '(': case ')': case '*': case ',': case '.': case ':': case ';':
    case '?': case '[': case ']': case '^': case '{': case '}': case '~': case '/':
        return m_CurToken = c;
    case '!':
        return m_CurToken = pair('!', '=', VqsLexer::ttNE);
    case '&':
        return m_CurToken = pair('&', '&', VqsLexer::ttAND);
    case '+':
        return m_CurToken = pair('+', '+', VqsLexer::ttINC);
    case '|':
        return m_CurToken = pair('|', '|', VqsLexer::ttOR);
    case '<':
        return m_CurToken = pair(VqsLexer::ttLT, '=', VqsLexer::ttLE);
    case '>':
        return m_CurToken = pair(VqsLexer::ttGT, '=', VqsLexer::ttGE);
    case '-':
        return m_CurToken = pair('-', '-', VqsLexer::ttDEC, '>', VqsLexer::ttARROW);
    case '=':
        return m_CurToken = pair('=', '=', VqsLexer::ttEQ, '>', VqsLexer::ttEXEC);
    case '"':
    case '\'':
        return m_CurToken = readString(c);
    default:
        break;
    }
    if (vqsIsLetter(c))
        return m_CurToken = readIdentifier(c);
    if (vqsIsDigit(c))
        return m_CurToken = readNumber(c);
    // Set before the report, because the observer may throw and the previous token would then
    // still be the current one. The bad character stays consumed, so the next scan starts behind
    // it.
    m_CurToken = VqsLexer::ttERROR;
    error((L"Invalid symbol " + std::wstring(1, static_cast<wchar_t>(c))).c_str());
    return m_CurToken;
}

// Reads one character beyond the operator's first. For "-", a second "-" gives ttDEC and ">" gives
// ttARROW; in "-5" the 5 goes back and "-" stands alone.
VqsLexerImp::Token VqsLexerImp::pair(Token single, int second, Token pairToken, int altSecond, Token altToken)
{
    const int next = m_Input->getChar();
    if (next == second || next == altSecond) {
        m_TokenString.push_back(static_cast<wchar_t>(next));
        return next == second ? pairToken : altToken;
    }
    m_Input->ungetChar(next);
    return single;
}

// Returns the character that ended the comment (a line end or the end of input), already read.
int VqsLexerImp::readLineComment()
{
    // Comments in front of the same token are joined by an LF: "// a" and "// b" on two lines give
    // " a", LF, " b".
    if (!m_LastComment.empty())
        m_LastComment.push_back(L'\n');
    int c;
    while ((c = m_Input->getChar()) != EndOfStream && c != '\r' && c != '\n')
        m_LastComment.push_back(static_cast<wchar_t>(c));
    m_TokenStart.m_Offset = m_Input->getPosition();
    return c;
}

void VqsLexerImp::readBlockComment()
{
    if (!m_LastComment.empty())
        m_LastComment.push_back(L'\n');
    bool afterStar = false;
    for (;;) {
        const int c = m_Input->getChar();
        if (c == EndOfStream) {
            error(L"Unterminated comment");
            m_TokenStart.m_Offset = m_Input->getPosition();
            return;
        }
        if (c == '/' && afterStar) {
            m_LastComment.pop_back();
            return;
        }
        afterStar = c == '*';
        if (c == '\r')
            m_TokenStart.m_Offset = m_Input->getPosition();
        m_LastComment.push_back(static_cast<wchar_t>(c));
    }
}

// When the observer lets the length error pass, the first 64 characters become the token and the
// 65th goes back to begin the next one. A keyword leaves its text in m_Value just as a name does.
VqsLexerImp::Token VqsLexerImp::readIdentifier(int first)
{
    int length = 0;
    m_Value.text[length++] = static_cast<wchar_t>(first);
    int c;
    while (vqsIsIdentChar(c = m_Input->getChar())) {
        if (length == VqsLexer::maxIdentLength) {
            error(L"Identifier too long");
            break;
        }
        m_Value.text[length++] = static_cast<wchar_t>(c);
    }
    m_Input->ungetChar(c);
    m_Value.text[length] = 0;
    m_TokenString.assign(m_Value.text, length);

    int lo = 0, hi = m_KeywordCount - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int cmp = std::wcscmp(m_Value.text, m_Keywords[mid].text);
        if (cmp == 0) {
            m_IsKeyword = true;
            return m_Keywords[mid].token;
        }
        if (cmp < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return VqsLexer::ttIDENT;
}

// Builds the value in m_Value and the literal as written in m_TokenString, which already holds the
// opening quote. The source 'a\n' gives a value of 2 characters and a token string of 5. The other
// kind of quote is an ordinary character.
VqsLexerImp::Token VqsLexerImp::readString(int quote)
{
    wchar_t* value = m_Value.text;
    int length = 0;
    for (;;) {
        const int c = m_Input->getChar();
        if (c == quote) {
            value[length] = 0;
            m_TokenString.push_back(static_cast<wchar_t>(quote));
            return VqsLexer::ttSTRING;
        }
        // An LF is part of the string; a CR is not, so CR and CR-LF files end strings at the line end.
        if (c == EndOfStream || c == '\r')
            return stringError(length, L"Unterminated character string");
        // The closing quote is tested before this, so exactly 4096 characters pass. They fill
        // slots 0 to 4095 and leave slot 4096 for the NUL.
        if (length == VqsLexer::maxStringLength)
            return stringError(length, formatWide(L"String too long (maximum length is %d)", VqsLexer::maxStringLength).c_str());
        m_TokenString.push_back(static_cast<wchar_t>(c));
        int character = c;
        if (c == '\\') {
            // An escaped quote or backslash is taken here and never reaches the tests above.
            // Neither does an escaped CR, so a backslash at the line end carries the string on.
            const int escaped = m_Input->getChar();
            if (escaped == EndOfStream)
                return stringError(length, L"Unterminated character string");
            m_TokenString.push_back(static_cast<wchar_t>(escaped));
            if (escaped == 'r')
                character = '\r';
            else if (escaped == 'n')
                character = '\n';
            else if (escaped == 'u')
                character = readUnicodeEscape();
            else
                character = escaped;
        }
        value[length++] = static_cast<wchar_t>(character);
    }
}

// Terminates what was read so far and sets ttERROR before reporting, as the observer may throw.
// The return value matters only when it does not.
VqsLexerImp::Token VqsLexerImp::stringError(int length, const wchar_t* text)
{
    m_Value.text[length] = 0;
    m_CurToken = VqsLexer::ttERROR;
    error(text);
    return VqsLexer::ttERROR;
}

// Up to four hexadecimal digits after "\u"; at least one is required.
int VqsLexerImp::readUnicodeEscape()
{
    int c = m_Input->getChar();
    if (!vqsIsHexDigit(c)) {
        error(L"Invalid numeric constant");
        m_Input->ungetChar(c);
        return 0;
    }
    int value = 0;
    for (int digits = 0; digits < 4; ++digits) {
        if (digits > 0 && !vqsIsHexDigit(c = m_Input->getChar())) {
            m_Input->ungetChar(c);
            break;
        }
        m_TokenString.push_back(static_cast<wchar_t>(c));
        value = value * 16 + (vqsIsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
}

VqsLexerImp::Token VqsLexerImp::readNumber(int first)
{
    Token token = VqsLexer::ttINT;
    std::string text(1, static_cast<char>(first));
    int points = 0;
    bool exponentWithoutDigits = false;
    int c;
    for (;;) {
        c = m_Input->getChar();
        if (vqsIsDigit(c)) {
            text.push_back(static_cast<char>(c));
        } else if (c == '.') {
            // Further points are taken in as well, so that 1.2.3 is reported as one bad number
            // instead of falling apart into several tokens.
            text.push_back('.');
            token = VqsLexer::ttFLOAT;
            ++points;
        } else if (c == 'e' || c == 'E') {
            text.push_back(static_cast<char>(c));
            token = VqsLexer::ttFLOAT;
            c = m_Input->getChar();
            if (c == '+' || c == '-') {
                text.push_back(static_cast<char>(c));
                c = m_Input->getChar();
            }
            exponentWithoutDigits = !vqsIsDigit(c);
            for (; vqsIsDigit(c); c = m_Input->getChar())
                text.push_back(static_cast<char>(c));
            break;
        } else {
            break;
        }
    }
    m_Input->ungetChar(c);
    m_TokenString.assign(text.begin(), text.end());

    // The C library's conversion rounds correctly from the whole text, exponent included; an
    // exponent without digits counts as 0 because the conversion stops before its "e".
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale());
    const bool usedUp = end == text.c_str() + text.size();
    // An integer too large for int becomes a ttFLOAT without an error: 2147483647 stays ttINT,
    // while 3000000000 is a float.
    if (token == VqsLexer::ttINT && value <= INT_MAX) {
        m_Value.i = static_cast<int>(value);
        return token;
    }
    m_Value.d = value;
    if (exponentWithoutDigits || points > 1 || !usedUp) {
        m_CurToken = VqsLexer::ttFLOAT;
        error(L"Invalid numeric constant");
    }
    return VqsLexer::ttFLOAT;
}

// Reads on from right behind the "/" token. For /a\/b/gi the pattern is a\/b, its backslash kept,
// and the flags are gi. The outputs are written only on success, and then the token behind the
// literal becomes the current one.
bool VqsLexerImp::getRegExp(std::wstring& pattern, std::wstring& flags)
{
    DBG_ASSERT(m_CurToken==VqsLexer::ttDIV);
    std::wstring body;
    for (;;) {
        int c = m_Input->getChar();
        if (c == '/')
            break;
        if (c == '\\') {
            body.push_back(L'\\');
            c = m_Input->getChar();
        }
        if (c == EndOfStream || c == '\r' || c == '\n') {
            error(L"Unterminated regular expression");
            return false;
        }
        body.push_back(static_cast<wchar_t>(c));
    }
    std::wstring letters;
    int c;
    while (vqsIsIdentChar(c = m_Input->getChar()))
        letters.push_back(static_cast<wchar_t>(c));
    m_Input->ungetChar(c);
    pattern = body;
    flags = letters;
    getNextToken();
    return true;
}

VqsLexerImp::Token VqsLexerImp::setPosition(const VqsLexerPosBase& pos)
{
    m_TokenStart = pos;
    // The file is bound before the offset is set, because the offset counts in that file's text.
    // Scanning later changes only the offset of m_TokenStart, so its name has to be right here.
    m_Input->setFileName(pos.getFileName());
    m_Input->setPosition(pos.m_Offset);
    return getNextToken();
}

void VqsLexerImp::adjustPositionAfterChange(int fromPos, int toPos, int newLen)
{
    int& start = m_TokenStart.m_Offset;
    // A start inside the replaced range falls back to fromPos; one behind it shifts. When [5, 8)
    // becomes 10 characters, a start of 6 becomes 5 and a start of 20 becomes 27.
    if (fromPos < start)
        start = start < toPos ? fromPos : start + newLen - (toPos - fromPos);
    // The token is read again only if the edit begins between its start and the reading position,
    // where its own text may have changed.
    if (fromPos >= start && m_Input->getPosition() >= fromPos) {
        m_Input->setPosition(start);
        // The main thread re-reads the token; a syntax error in the changed text must not escape
        // into the editor's edit handler. The parser meets the error token when the run goes on.
        try {
            getNextToken();
        } catch (const VqsSyntaxErrorException&) {
            m_CurToken = VqsLexer::ttERROR;
        }
    }
}

VqsLexerImp::Token VqsLexerImp::reset()
{
    m_TokenStart = VqsLexerPosBase(0, m_Input->getFileName());
    return getNextToken();
}

} // namespace Omrel::VQS
