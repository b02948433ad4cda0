#include "vqs/vqsrunreport.h"

#include "omrellib/_debug.h"

#include <atomic>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {
std::atomic<VqsRunReporter*> installedReporter{nullptr};
} // namespace

void setVqsRunReporter(VqsRunReporter* reporter)
{
    installedReporter.store(reporter);
}

VqsRunReporter* getVqsRunReporter()
{
    return installedReporter.load();
}

void vqsRegisterError(const std::wstring& text)
{
    if (VqsRunReporter* reporter = getVqsRunReporter())
        reporter->registerError(text);
    else
        DBG_TRACE(L"Error: %s", text.c_str());
}

void vqsWriteAction(const std::wstring& text)
{
    if (VqsRunReporter* reporter = getVqsRunReporter())
        reporter->writeAction(text);
    else
        DBG_TRACE(L"Action: %s", text.c_str());
}

} // namespace Omrel::VQS
