#pragma once
// The script language's token codes above the single characters, with their spellings: the one list
// that the lexer's codes, its keyword table, the parser's "%s expected" texts and the editor's keyword
// colouring are made from.

#include <array>
#include <cstddef>
#include <string_view>

// X(name, spelling, role) gives the codes 127, 128, ... in this order. The class registry's operator
// tables are keyed by these numbers, so a row is never moved and a new one goes last.
#define VQS_TOKENS(X)                                                                                  \
    X(EQ, "==", vqsNamed)                                                                              \
    X(GE, ">=", vqsNamed)                                                                              \
    X(GT, ">", vqsNamed)                                                                               \
    X(LE, "<=", vqsNamed)                                                                              \
    X(LT, "<", vqsNamed)                                                                               \
    X(NE, "!=", vqsNamed)                                                                              \
    X(AND, "&&", vqsNamed)                                                                             \
    X(OR, "||", vqsNamed)                                                                              \
    X(INC, "++", vqsNamed)                                                                             \
    X(DEC, "--", vqsNamed)                                                                             \
    X(ARROW, "->", vqsUnnamed) /* locator composition */                                               \
    X(EXEC, "=>", vqsNamed) /* execution operator */                                                   \
    X(IDENT, "", vqsUnnamed)                                                                           \
    X(STRING, "", vqsUnnamed)                                                                          \
    X(INT, "", vqsUnnamed) /* fits a signed 32-bit int */                                              \
    X(FLOAT, "", vqsUnnamed) /* a point, an exponent or above 2147483647 */                            \
    X(VAR, "var", vqsKeyword)                                                                          \
    X(WHILE, "while", vqsNamedKeyword)                                                                 \
    X(FOR, "for", vqsNamedKeyword)                                                                     \
    X(IF, "if", vqsNamedKeyword)                                                                       \
    X(ELSE, "else", vqsNamedKeyword)                                                                   \
    X(DO, "do", vqsNamedKeyword)                                                                       \
    X(TYPEOF, "typeof", vqsNamedKeyword)                                                               \
    X(LOCATOR, "locator", vqsNamed) /* a printable name only, never produced */                        \
    X(NULL, "null", vqsKeyword)                                                                        \
    X(WAITFOR, "waitfor", vqsKeyword)                                                                  \
    X(TRUE, "true", vqsKeyword)                                                                        \
    X(FALSE, "false", vqsKeyword)                                                                      \
    X(DEBUGGER, "debugger", vqsKeyword)                                                                \
    X(NEW, "new", vqsKeyword)                                                                          \
    X(FUNCTION, "function", vqsKeyword)                                                                \
    X(RETURN, "return", vqsKeyword)                                                                    \
    X(INCLUDE, "include", vqsKeyword)                                                                  \
    X(SWITCH, "switch", vqsKeyword)                                                                    \
    X(CASE, "case", vqsKeyword)                                                                        \
    X(DEFAULT, "default", vqsKeyword)                                                                  \
    X(BREAK, "break", vqsKeyword)                                                                      \
    X(TRY, "try", vqsKeyword)                                                                          \
    X(CATCH, "catch", vqsKeyword)                                                                      \
    X(FINALLY, "finally", vqsKeyword)                                                                  \
    X(THROW, "throw", vqsKeyword)

namespace Omrel::VQS {

// A keyword is read as its code, never as an identifier; a named code's spelling is what the
// parser's "%s expected" prints, and only those codes are ever expected by name.
enum VqsTokenRole : unsigned char {
    vqsUnnamed = 0,
    vqsKeyword = 1,
    vqsNamed = 2,
    vqsNamedKeyword = vqsKeyword | vqsNamed,
};

struct VqsTokenSpelling {
    std::string_view text;
    const wchar_t* wideText;
    VqsTokenRole role;
};

inline constexpr int vqsFirstNamedCode = 127;

#define VQS_TOKEN_SPELLING(name, spelling, role) VqsTokenSpelling{spelling, L"" spelling, role},
inline constexpr VqsTokenSpelling vqsTokenSpellings[] = {VQS_TOKENS(VQS_TOKEN_SPELLING)};
#undef VQS_TOKEN_SPELLING

// The keywords' spellings, each followed by a blank, as the editor's keyword lists take them.
inline constexpr auto vqsKeywordList = [] {
    constexpr std::size_t length = [] {
        std::size_t n = 0;
        for (const VqsTokenSpelling& token : vqsTokenSpellings)
            if (token.role & vqsKeyword)
                n += token.text.size() + 1;
        return n;
    }();
    std::array<char, length + 1> list{};
    std::size_t at = 0;
    for (const VqsTokenSpelling& token : vqsTokenSpellings)
        if (token.role & vqsKeyword) {
            for (char c : token.text)
                list[at++] = c;
            list[at++] = ' ';
        }
    return list;
}();

} // namespace Omrel::VQS
