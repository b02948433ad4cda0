/*
 * Keeps one process-wide source pointer; a query loads it once, so the null test and the call use
 * the same source.
 */
#include "vqs/vqsprojectinfo.h"

#include <atomic>

namespace Omrel::VQS {

namespace {
std::atomic<VqsProjectSource*> installedSource{nullptr};
} // namespace

void setVqsProjectSource(VqsProjectSource* source)
{
    installedSource = source;
}

bool vqsCurrentProject(VqsProjectOptionsInfo& out)
{
    VqsProjectSource* source = installedSource;
    return source && source->currentProject(out);
}

} // namespace Omrel::VQS
