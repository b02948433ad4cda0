#include "vqs/vqsenverror.h"

#include "omrellib/_debug.h"
#include "vqs/vqsrunreport.h"

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

// At start-up there is no runner yet, and the trace log is the only reader.
void loadEnvError(const std::wstring& path)
{
    const std::wstring text = L"Cannot load environment file " + path;
    DBG_TRACE(text);
    if (VqsRunReporter* link = getVqsRunReporter())
        link->writeUserMessage(vmtError, text, nullptr);
}

} // namespace Omrel::VQS
