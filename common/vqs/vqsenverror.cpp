#include "vqs/vqsenverror.h"

#include "omrellib/_debug.h"
#include "vqs/vqsrunreport.h"

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {

// At start-up there is no runner yet, and the trace log is the only reader.
void reportError(const std::wstring& text)
{
    DBG_TRACE(text);
    if (VqsRunReporter* link = getVqsRunReporter())
        link->writeUserMessage(vmtError, text, nullptr);
}

// Enough of a received text to tell which it was; a hostile one may be megabytes long.
constexpr size_t shownTextLength = 200;

} // namespace

void loadEnvError(const std::wstring& path)
{
    reportError(L"Cannot load environment file " + path);
}

void receivedClassError(const std::wstring& reason, const std::wstring& text)
{
    const std::wstring shown = text.size() > shownTextLength ? text.substr(0, shownTextLength) + L"..." : text;
    reportError(reason + L" received from application: " + shown);
}

} // namespace Omrel::VQS
