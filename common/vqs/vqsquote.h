#pragma once

#include <string>

namespace Omrel::VQS {

// Escapes text for a string literal of the script language (no enclosing quotes added): the
// escapes are those the lexer reads back, so quoting and reading give the text again.
std::wstring quoteStr(const std::wstring& text);

// The text as a string literal: double quotes around quoteStr. Inside a script-text scope
// (vqsscripttext.h) a text longer than the lexer reads in one literal becomes a sum of literals.
std::wstring stringLiteral(const std::wstring& text);

// A property name as an object literal reads it back: bare when it is an identifier, otherwise a
// string literal (a keyword too: the parser takes no keyword for a name). Inside a script-text
// scope a name longer than the lexer reads in one literal throws VqsException.
std::wstring propertyNameLiteral(const std::wstring& name);

} // namespace Omrel::VQS
