#pragma once

#include <string>

namespace Omrel::VQS {

// Escapes text for a string literal of the script language (no enclosing quotes added): the
// escapes are those the lexer reads back, so quoting and reading give the text again.
std::wstring quoteStr(const std::wstring& text);

} // namespace Omrel::VQS
