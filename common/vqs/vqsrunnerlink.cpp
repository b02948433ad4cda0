/*
 * Keeps the installed runner link in an atomic pointer, so threads can read or replace it.
 */
#include "vqs/vqsrunnerlink.h"

#include <atomic>

namespace Omrel::VQS {

namespace {
std::atomic<VqsRunnerLink*> installedLink{nullptr};
} // namespace

VqsRunnerLink* vqsRunnerLink()
{
    return installedLink.load();
}

void vqsSetRunnerLink(VqsRunnerLink* link)
{
    installedLink.store(link);
}

} // namespace Omrel::VQS
