#include "gui/process_state_keeper.h"
#include "support/agent_port.h"
#include "support/gui_environment.h"

namespace {
const auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
// Runs, in this process and in the programs it starts, never meet another process's agent server.
const auto* const agentPort = ::testing::AddGlobalTestEnvironment(new AgentPortEnvironment);
const bool stateKept = (::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateKeeper), true);
} // namespace
