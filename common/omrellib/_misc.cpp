/*
 * Writes integers as text and reads them back, makes and checks UUIDs through libuuid, searches
 * text without regard to ASCII case, and ends the process after a failed assertion. The assertion
 * path depends on its order: take the lock, write one trace sequence, stop the trace, then exit.
 */
#include "omrellib/_misc.h"

#include "omrellib/_assert.h"
#include "omrellib/_debug.h"
#include "omrellib/_utf8.h"

#include <uuid/uuid.h>

#include <cstdint>
#include <cwchar>
#include <mutex>
#include <unistd.h>

DBG_UNIT_REGISTER()

namespace Omrel {

[[noreturn]] void dbgAssertFailFunc(const char* message, const char* file, int line)
{
    // Taken and never released: no other thread may write after this line or into a closed file.
    if (dbgUnitRegister.level > 0)
        Debug::dbgCriticalSection.lock();
    Debug::startTraceSeq(__FILE__, __LINE__);
    const std::wstring text = fromLatin1(message ? message : "") + L", " + fromLatin1(file ? file : "") + L":" +
                              intToString(line, 10);
    Debug::_curDebugTracer->trace(text.c_str());
    Debug::_curDebugTracer->endTraceSeq();
    Debug::dbgTraceStop();
    // _exit runs no atexit handlers or static destructors, so nothing is torn down while the lock
    // may still be held.
    _exit(assertionExitStatus);
}

std::wstring intToString(int value, int radix)
{
    // The digit loop would leave zero as an empty text. This test also comes before the radix
    // check, so zero never throws.
    if (value == 0)
        return L"0";
    if (radix < 2 || radix > 36)
        throw L"radix must be in 2 .. 36";
    static const wchar_t digits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    const bool negative = radix == 10 && value < 0;
    // Negating in unsigned arithmetic keeps the lowest int defined: -2147483648 gives 2147483648.
    // In radix 16, -1 is taken as 4294967295 and becomes "ffffffff".
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    std::wstring text;
    while (magnitude) {
        text.insert(text.begin(), digits[magnitude % radix]);
        magnitude /= radix;
    }
    if (negative)
        text.insert(text.begin(), L'-');
    return text;
}

int str2int(const std::wstring& text)
{
    int value = 0;
    return std::swscanf(text.c_str(), L"%d", &value) == 1 ? value : 0;
}

bool isUuid(const std::wstring& text)
{
    uuid_t uuid;
    return uuid_parse(toUtf8(text).c_str(), uuid) == 0;
}

std::wstring createUuid()
{
    uuid_t uuid;
    uuid_generate(uuid);
    // A UUID is written as 36 characters and a closing null.
    char text[37];
    uuid_unparse(uuid, text);
    return fromLatin1(text);
}

wchar_t* stristr(wchar_t* text, const wchar_t* pattern)
{
    if (!text || !pattern || !*text || !*pattern)
        return nullptr;
    auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    for (wchar_t* start = text; *start; ++start) {
        const wchar_t* t = start;
        const wchar_t* p = pattern;
        while (*t && *p && lower(*t) == lower(*p)) {
            ++t;
            ++p;
        }
        if (!*p)
            return start;
    }
    return nullptr;
}

} // namespace Omrel
