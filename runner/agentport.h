#pragma once
// The TCP port the agent server listens on. VANQUIL_AGENT_PORT moves it for one process, so that
// several runs (and test programs) on one machine never compete for the fixed port.

#include <string>

constexpr unsigned short defaultAgentPort = 2178;

struct AgentPortSetting {
    unsigned short port = defaultAgentPort;
    std::string error; // not empty when the variable holds no port from 1024 to 65535
};

AgentPortSetting readAgentPortSetting();
