#pragma once
// The scripts' road to the launcher: openBrowser's requests become the Flex/AIR module's launches,
// with the project's load type and the preferred launch kind where the script chose none.

#include "vqs/vqsbrowserlauncher.h"

class VqRunnerFlex;

class FlexBrowserLauncher : public Omrel::VQS::VqsBrowserLauncher {
public:
    explicit FlexBrowserLauncher(VqRunnerFlex& module) : module(module) {}

    Omrel::VQS::VqsValue launch(const std::wstring& urlOrPath, int loadType, int launchKind) override;
    void closeLaunchedApp() override;

private:
    VqRunnerFlex& module;
};
