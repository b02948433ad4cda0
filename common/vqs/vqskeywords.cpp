/*
 * Derives the lexer's keyword table and the token texts for parser messages from one list,
 * vqsTokenSpellings. An entry's code is not stored there but counted from vqsFirstNamedCode by its
 * place in the list. The keyword table is built and sorted at compile time, and vqsIsIdentifier
 * bisects it to turn down keywords that are otherwise well-formed names.
 */
#include "vqs/vqslexer.h"

#include "omrellib/_assert.h"
#include "vqs/vqscharclass.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cwchar>
#include <string_view>

namespace Omrel::VQS {

namespace {

constexpr std::size_t keywordCount =
    std::ranges::count_if(vqsTokenSpellings, [](const VqsTokenSpelling& token) { return token.role & vqsKeyword; });

// Ascending by wcscmp: the lexer bisects this table.
constexpr std::array<VqsLexer::BIKeywordEntry, keywordCount> keywordsByText = [] {
    std::array<VqsLexer::BIKeywordEntry, keywordCount> table{};
    std::size_t at = 0;
    // The code advances for entries that are skipped too, since the place is the number: a keyword
    // in third place gets vqsFirstNamedCode + 2 even if the second is none.
    for (int code = vqsFirstNamedCode; const VqsTokenSpelling& token : vqsTokenSpellings) {
        if (token.role & vqsKeyword)
            table[at++] = {token.wideText, code};
        ++code;
    }
    // wcscmp cannot run at compile time; comparing views gives the same order for these texts.
    std::ranges::sort(table, {}, [](const VqsLexer::BIKeywordEntry& entry) { return std::wstring_view(entry.text); });
    return table;
}();

} // namespace

const VqsLexer::BIKeywordEntry* const VqsKeywords = keywordsByText.data();
const int VqsKeywordCount = keywordCount;

std::wstring VqsLexer::token2str(Token token)
{
    // Only the codes the parser names in "%s expected" messages have a text.
    static const std::array<std::wstring, tokenCodeCount> names = [] {
        std::array<std::wstring, tokenCodeCount> t;
        // A one-character token has its character as its code, so the entry at ';' is ";".
        for (const char* c = "!%&()*+,-./:;=?[]^{|}~"; *c; ++c)
            t[static_cast<unsigned char>(*c)] = std::wstring(1, *c);
        for (int code = vqsFirstNamedCode; const VqsTokenSpelling& token : vqsTokenSpellings) {
            if (token.role & vqsNamed)
                t[code] = token.wideText;
            ++code;
        }
        return t;
    }();
    // A code outside the table gives an empty text, as does one without a name, and both trip the
    // assertion.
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
    // lower_bound finds the first keyword not below the text, so only an exact match makes it a
    // keyword.
    return found == end || text != found->text;
}

} // namespace Omrel::VQS
