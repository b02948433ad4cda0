/*
 * Passes script errors and actions to the installed reporter, read afresh from an atomic pointer
 * on each call. Start-up errors that find no reporter wait in a locked list until
 * reportStartUpErrors; installing a reporter does not send them by itself.
 */
#include "vqs/vqsrunreport.h"

#include "omrellib/_debug.h"

#include <atomic>
#include <mutex>
#include <vector>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {
std::atomic<VqsRunReporter*> installedReporter{nullptr};

std::mutex startUpLock;
std::vector<std::wstring> startUpErrors;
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

void vqsStartUpError(const std::wstring& text)
{
    if (VqsRunReporter* reporter = getVqsRunReporter()) {
        reporter->writeUserMessage(vmtError, text, nullptr);
        return;
    }
    const std::lock_guard lock(startUpLock);
    startUpErrors.push_back(text);
}

void reportStartUpErrors()
{
    VqsRunReporter* reporter = getVqsRunReporter();
    // Without a reporter the list is left untouched for a later call.
    if (!reporter)
        return;
    // Swapped out under the lock and written after its release, so slow output never blocks a
    // thread adding an error.
    std::vector<std::wstring> kept;
    {
        const std::lock_guard lock(startUpLock);
        kept.swap(startUpErrors);
    }
    for (const std::wstring& text : kept)
        reporter->writeUserMessage(vmtError, text, nullptr);
}

} // namespace Omrel::VQS
