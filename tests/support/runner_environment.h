#pragma once
// The environment of a test program that runs the runner: the toolkit initialised in a home of its
// own, the script classes registered, and an agent port of the program's own.
#include "support/agent_port.h"
#include "support/toolkit_environment.h"
#include "vqs/vqsrti.h"

class RunnerEnvironment : public ToolkitEnvironment {
public:
    void SetUp() override
    {
        ToolkitEnvironment::SetUp();
        Omrel::VQS::vqsRegisterAllClasses();
    }
};

inline void addRunnerEnvironment()
{
    ::testing::AddGlobalTestEnvironment(new AgentPortEnvironment);
    ::testing::AddGlobalTestEnvironment(new RunnerEnvironment);
}
