/*
 * Google Test sets these environments up in registration order, console first, before any test.
 */
#include "support/agent_port.h"
#include "support/console_app_environment.h"

namespace {
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ConsoleAppEnvironment);
const auto* const port = ::testing::AddGlobalTestEnvironment(new AgentPortEnvironment);
} // namespace
