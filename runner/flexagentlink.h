#pragma once
// The scripts' road to the agents: the Flex/AIR module's current agent, held by each request for
// as long as it lasts, and the selection of one agent by its application id.

#include "vqs/vqsagentlink.h"

#include <memory>
#include <string>

class VqRunnerFlex;

class FlexAgentLink : public Omrel::VQS::VqsAgentLink {
public:
    explicit FlexAgentLink(VqRunnerFlex& module) : module(module) {}

    std::shared_ptr<Omrel::VQS::VqsAgentConnection> currentConnection() override;
    bool selectApp(const std::wstring& appId) override;
    bool appConnected(const std::wstring& appId) override;

private:
    VqRunnerFlex& module;
};
