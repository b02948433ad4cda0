#include "vqs/vqslexer.h"

#include "omrellib/_assert.h"
#include "vqs/vqscharclass.h"

#include <algorithm>
#include <array>
#include <cwchar>

namespace Omrel::VQS {

// Ascending by wcscmp: the lexer bisects this table.
const VqsLexer::BIKeywordEntry VqsKeywords[] = {
    {L"break", VqsLexer::ttBREAK},
    {L"case", VqsLexer::ttCASE},
    {L"catch", VqsLexer::ttCATCH},
    {L"debugger", VqsLexer::ttDEBUGGER},
    {L"default", VqsLexer::ttDEFAULT},
    {L"do", VqsLexer::ttDO},
    {L"else", VqsLexer::ttELSE},
    {L"false", VqsLexer::ttFALSE},
    {L"finally", VqsLexer::ttFINALLY},
    {L"for", VqsLexer::ttFOR},
    {L"function", VqsLexer::ttFUNCTION},
    {L"if", VqsLexer::ttIF},
    {L"include", VqsLexer::ttINCLUDE},
    {L"new", VqsLexer::ttNEW},
    {L"null", VqsLexer::ttNULL},
    {L"return", VqsLexer::ttRETURN},
    {L"switch", VqsLexer::ttSWITCH},
    {L"throw", VqsLexer::ttTHROW},
    {L"true", VqsLexer::ttTRUE},
    {L"try", VqsLexer::ttTRY},
    {L"typeof", VqsLexer::ttTYPEOF},
    {L"var", VqsLexer::ttVAR},
    {L"waitfor", VqsLexer::ttWAITFOR},
    {L"while", VqsLexer::ttWHILE},
};
const int VqsKeywordCount = sizeof VqsKeywords / sizeof VqsKeywords[0];

std::wstring VqsLexer::token2str(Token token)
{
    // Only the codes the parser names in "%s expected" messages have a text.
    static const std::array<std::wstring, tokenCodeCount> names = [] {
        std::array<std::wstring, tokenCodeCount> t;
        for (const char* c = "!%&()*+,-./:;=?[]^{|}~"; *c; ++c)
            t[static_cast<unsigned char>(*c)] = std::wstring(1, *c);
        const wchar_t* pairs[] = {L"==", L">=", L">", L"<=", L"<", L"!=", L"&&", L"||", L"++", L"--"};
        for (int i = 0; i < 10; ++i)
            t[ttEQ + i] = pairs[i];
        t[ttEXEC] = L"=>";
        const wchar_t* words[] = {L"while", L"for", L"if", L"else", L"do", L"typeof", L"locator"};
        for (int i = 0; i < 7; ++i)
            t[ttWHILE + i] = words[i];
        return t;
    }();
    const std::wstring str = token >= 0 && token < tokenCodeCount ? names[token] : std::wstring();
    DBG_ASSERT(!str.empty());
    return str;
}

bool vqsIsValidIdent(const std::wstring& text)
{
    if (text.empty() || text.size() > VqsLexer::maxIdentLength || !vqsIsLetter(text[0]))
        return false;
    for (wchar_t c : text)
        if (!vqsIsIdentChar(c))
            return false;
    return true;
}

bool vqsIsIdentifier(const std::wstring& text)
{
    if (!vqsIsValidIdent(text))
        return false;
    const auto* end = VqsKeywords + VqsKeywordCount;
    const auto* found = std::lower_bound(VqsKeywords, end, text, [](const auto& entry, const std::wstring& word) {
        return std::wcscmp(entry.text, word.c_str()) < 0;
    });
    return found == end || text != found->text;
}

} // namespace Omrel::VQS
