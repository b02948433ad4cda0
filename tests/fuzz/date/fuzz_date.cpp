// Reads dates and times from any text, by the default formats and by a pattern, and writes what
// was read back by that pattern. The input is the pattern, a line feed and the text; without a
// line feed it is the text alone, read by the default formats.

#include "harness/fuzz_input.h"

#include "omrellib/_datetimeparse.h"
#include "omrellib/_utf8.h"

#include <cstddef>
#include <cstdint>
#include <functional>

using namespace Omrel::DateTime;

namespace {

// A parse failure is a GDateTimeException; a value that was read is written back by the pattern.
void readAndWrite(const std::function<GDateTime()>& read, const std::wstring& pattern)
{
    try {
        (void)read().dateTime2str(pattern.c_str());
    } catch (const GDateTimeException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input = fuzz::bytesOf(data, size);
    const size_t feed = input.find('\n');
    const bool hasPattern = feed != std::string_view::npos;
    const std::wstring pattern = hasPattern ? Omrel::fromUtf8(input.substr(0, feed)) : GDateTime::shortDateFormat;
    const std::wstring text = Omrel::fromUtf8(hasPattern ? input.substr(feed + 1) : input);

    readAndWrite([&] { return GDateTime::str2dateTime(text.c_str()); }, pattern);
    readAndWrite([&] { return GDateTime::str2time(text.c_str()); }, pattern);
    if (!hasPattern)
        return 0;
    readAndWrite([&] { return GDateTime::str2date(text.c_str(), pattern.c_str()); }, pattern);
    readAndWrite([&] { return GDateTime::str2dateTime(text.c_str(), pattern.c_str()); }, pattern);
    return 0;
}
