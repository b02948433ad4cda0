#include "support/agent_port.h"

namespace {

// The program under test inherits the port.
const auto* const agentPort = ::testing::AddGlobalTestEnvironment(new AgentPortEnvironment);

} // namespace
