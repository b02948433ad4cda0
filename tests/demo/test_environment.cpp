#include "support/agent_port.h"

namespace {

// The program and the simulated application it launches inherit the port.
const auto* const agentPort = ::testing::AddGlobalTestEnvironment(new AgentPortEnvironment);

} // namespace
