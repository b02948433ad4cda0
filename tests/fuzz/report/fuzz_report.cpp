// Converts any bytes, read as an XML execution report, into the HTML results page in memory, as
// the IDE does at the end of a run and vqxml2html does into a file.

#include "harness/fuzz_input.h"
#include "harness/fuzz_startup.h"

#include "omrellib/_exception.h"
#include "vqxml2htmlconv.h"

#include <wx/mstream.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startToolkit();
    const std::filesystem::path input = fuzz::writeScratchFile("report.xml", fuzz::bytesOf(data, size));
    VqXml2Html converter;
    wxMemoryOutputStream page;
    try {
        converter.process(input.wstring(), &page);
    } catch (const Omrel::Exceptions::ExceptionBase&) {
        // A refused report: the callers show the message.
    }
    return 0;
}
