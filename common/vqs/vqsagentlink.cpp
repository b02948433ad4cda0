/*
 * Keeps one process-wide agent link in an atomic pointer that owns nothing: replacing it deletes
 * no link.
 */
#include "vqs/vqsagentlink.h"

#include <atomic>

namespace Omrel::VQS {

namespace {
std::atomic<VqsAgentLink*> installedLink{nullptr};
} // namespace

void setVqsAgentLink(VqsAgentLink* link)
{
    installedLink.store(link);
}

VqsAgentLink* getVqsAgentLink()
{
    return installedLink.load();
}

} // namespace Omrel::VQS
