#pragma once
// printf-style formatting of wide text in the toolkit's convention: "%s" takes a wide string
// and "%c" a wide character, as in every format string of this system.

#include <cstdarg>
#include <string>

namespace Omrel {

std::wstring vformatWide(const wchar_t* format, va_list args);
std::wstring formatWide(const wchar_t* format, ...);

} // namespace Omrel
