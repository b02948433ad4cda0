#include "vqs/vqsenverror.h"

#include "omrellib/_debug.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsrunreport.h"

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {

// At start-up there is no runner yet: the error is said with the project's load.
void reportError(const std::wstring& text)
{
    DBG_TRACE(text);
    vqsStartUpError(text);
}

// Enough of a received text to tell which it was; a hostile one may be megabytes long.
constexpr size_t shownTextLength = 200;

} // namespace

void loadEnvError(const std::wstring& path, const std::wstring& reason)
{
    reportError(L"Cannot load environment file " + path + (reason.empty() ? L"" : L": " + reason));
}

std::wstring tooDeepReason()
{
    return L"Elements nested deeper than " + std::to_wstring(VqsEnv::maxClassNesting) + L" levels.";
}

void reportClassCacheNotSaved(const std::wstring& path, const std::wstring& reason)
{
    reportError(L"Cannot save class cache " + path + L": " + reason);
}

void reportClassCacheTooLarge(const std::wstring& path, size_t maxBytes)
{
    reportClassCacheNotSaved(path, L"it would be larger than " + std::to_wstring(maxBytes / (1024 * 1024)) + L" MB.");
}

void receivedClassError(const std::wstring& reason, const std::wstring& text)
{
    const std::wstring shown = text.size() > shownTextLength ? text.substr(0, shownTextLength) + L"..." : text;
    reportError(reason + L" received from application: " + shown);
}

} // namespace Omrel::VQS
