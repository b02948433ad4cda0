#pragma once
// The tokens that key the class registry's operator tables: the lexer's own codes, with names
// for the single-character operators, which are their own character codes.

#include "vqs/vqslexer.h"

namespace Omrel::VQS {

using VqsOperToken = VqsLexer::Token;

constexpr VqsOperToken ttPLUS = '+';
constexpr VqsOperToken ttMINUS = '-';
constexpr VqsOperToken ttMUL = '*';
constexpr VqsOperToken ttDIV = VqsLexer::ttDIV;
constexpr VqsOperToken ttEQ = VqsLexer::ttEQ;
constexpr VqsOperToken ttGE = VqsLexer::ttGE;
constexpr VqsOperToken ttGT = VqsLexer::ttGT;
constexpr VqsOperToken ttLE = VqsLexer::ttLE;
constexpr VqsOperToken ttLT = VqsLexer::ttLT;
constexpr VqsOperToken ttNE = VqsLexer::ttNE;

} // namespace Omrel::VQS
