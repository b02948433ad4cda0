// Reads any file with a script CSVStream until its end, going on after every refused record as a
// script that catches the error would. The input's first line sets the stream up: its first
// character is the delimiter, its second the enclosure, its third the charset (u utf-8,
// l iso-8859-1, anything else an unknown charset of that name) and the rest the line ending, with
// n standing for a line feed and r for a carriage return. The file's bytes follow the line.

#include "harness/fuzz_input.h"
#include "harness/fuzz_startup.h"

#include "omrellib/_utf8.h"
#include "vqs/vqscsvstream.h"
#include "vqs/vqsfilestream.h"
#include "vqs/vqsparser.h"
#include "vqs/vqssignals.h"
#include "vqs/vqsvalueimp.h"

#include <cstddef>
#include <cstdint>

using namespace Omrel::VQS;

namespace {

std::wstring charAt(const std::wstring& text, size_t index)
{
    return index < text.size() ? text.substr(index, 1) : std::wstring();
}

std::wstring charsetOf(const std::wstring& letter)
{
    if (letter == L"u")
        return L"utf-8";
    if (letter == L"l")
        return L"iso-8859-1";
    return letter;
}

std::wstring lineEndingOf(const std::wstring& letters)
{
    std::wstring ending;
    for (const wchar_t c : letters)
        ending += c == L'n' ? L'\n' : c == L'r' ? L'\r' : c;
    return ending;
}

void setUp(VqsParser& parser, VqsCSVStreamImp& csv, const std::wstring& settings)
{
    csv.setDelimiter(&parser, charAt(settings, 0));
    csv.setEnclosure(&parser, charAt(settings, 1));
    if (settings.size() > 2)
        csv.setCharset(&parser, charsetOf(charAt(settings, 2)));
    csv.setLineEnding(&parser, lineEndingOf(settings.size() > 3 ? settings.substr(3) : std::wstring()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startScriptEngine();
    const std::vector<std::string_view> parts = fuzz::splitLines(fuzz::bytesOf(data, size), 1);
    const std::filesystem::path file = fuzz::writeScratchFile("records.csv", parts[1]);

    VqsRuntimeErrorObserver observer;
    VqsParser parser(&observer);
    {
        VqsValue stream = VqsFileStreamClass::constructorFuncImp();
        auto& fileStream = static_cast<VqsFileStreamImp&>(*stream.getImp());
        fileStream.open(&parser, VqsValue(file.wstring()), VqsValue(L"read"));
        VqsValue records = VqsCSVStreamClass::constructorFuncImp();
        auto& csv = static_cast<VqsCSVStreamImp&>(*records.getImp());
        csv.CSVStream(&parser, stream);
        setUp(parser, csv, Omrel::fromUtf8(parts[0]));
        for (;;) {
            const double before = fileStream.getPosition(&parser).toNumber();
            try {
                if (!csv.readLine(&parser).isObject()) // false at the end of the file
                    break;
            } catch (const VqsThrowSignal&) {
                // The record is refused; the next one begins where reading stopped.
            }
            fuzz::check(fileStream.getPosition(&parser).toNumber() > before,
                        "every record read, or refused, takes bytes of the file");
        }
    }
    vqsComplexValueManager.GC();
    return 0;
}
