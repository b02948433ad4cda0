#pragma once

#include <string>

namespace Omrel::VQS {

// An identifier of the script language: 1 to 64 characters, an ASCII letter first, then letters,
// digits or "_". Keywords are not excluded.
bool vqsIsValidIdent(const std::wstring& text);

} // namespace Omrel::VQS
