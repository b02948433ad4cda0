#pragma once
// The lexer token codes that key the binary-operator tables. Single-character operators are their
// own character codes; the comparison codes are fixed numbers shared with the lexer.

namespace Omrel::VQS {

using VqsOperToken = int;

constexpr VqsOperToken ttPLUS = '+';
constexpr VqsOperToken ttMINUS = '-';
constexpr VqsOperToken ttMUL = '*';
constexpr VqsOperToken ttDIV = '/';
constexpr VqsOperToken ttEQ = 127;  // ==
constexpr VqsOperToken ttGE = 128;  // >=
constexpr VqsOperToken ttGT = 129;  // >
constexpr VqsOperToken ttLE = 130;  // <=
constexpr VqsOperToken ttLT = 131;  // <
constexpr VqsOperToken ttNE = 132;  // !=

} // namespace Omrel::VQS
