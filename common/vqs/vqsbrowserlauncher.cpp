/*
 * Keeps the process-wide launcher pointer in one atomic, so threads can install and fetch it
 * without a lock.
 */
#include "vqs/vqsbrowserlauncher.h"

#include <atomic>

namespace Omrel::VQS {

namespace {
std::atomic<VqsBrowserLauncher*> installedLauncher{nullptr};
} // namespace

void setVqsBrowserLauncher(VqsBrowserLauncher* launcher)
{
    installedLauncher.store(launcher);
}

VqsBrowserLauncher* getVqsBrowserLauncher()
{
    return installedLauncher.load();
}

} // namespace Omrel::VQS
