/*
 * Tests a text as a script identifier by its length and by plain ASCII ranges, so the locale has
 * no say in the result.
 */
#include "vqs/vqsidentcheck.h"

namespace Omrel::VQS {

namespace {
bool isAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}
} // namespace

bool vqsIsValidIdent(const std::wstring& text)
{
    if (text.empty() || text.size() > 64 || !isAsciiLetter(text[0]))
        return false;
    for (wchar_t c : text)
        if (!isAsciiLetter(c) && !(c >= L'0' && c <= L'9') && c != L'_')
            return false;
    return true;
}

} // namespace Omrel::VQS
