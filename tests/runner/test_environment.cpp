/*
 * Adds two global GoogleTest environments, set up in order of registration: the agent port first,
 * then the toolkit followed by the VQS classes.
 */
#include "support/agent_port.h"
#include "support/toolkit_environment.h"
#include "vqs/vqsrti.h"

namespace {

class RunnerEnvironment : public ToolkitEnvironment {
public:
    void SetUp() override
    {
        ToolkitEnvironment::SetUp();
        Omrel::VQS::vqsRegisterAllClasses();
    }
};

const auto* const agentPort = ::testing::AddGlobalTestEnvironment(new AgentPortEnvironment);
const auto* const environment = ::testing::AddGlobalTestEnvironment(new RunnerEnvironment);

} // namespace
