#pragma once
// The road from a script to the launcher of the application under test: opening a browser (or
// any program the launch settings name) and killing the application the runner launched. The
// runner's Flex/AIR module implements it and installs it; with none installed nothing can be
// launched.

#include "vqs/vqsvalue.h"

#include <string>

namespace Omrel::VQS {

class VqsBrowserLauncher {
public:
    // Chosen by the project's load type, or by the user's preferred launch kind.
    static constexpr int fromProject = -1;
    static constexpr int fromPreferences = -1;

    virtual ~VqsBrowserLauncher() = default;

    // Launches urlOrPath with the load type (VqProjectOptions::AppLoadType) and the launch kind
    // (0 default browser, 1 Internet Explorer, 2 Firefox, 3 Safari, 4 custom command). The result
    // is the started Process object, detached, or an empty value; a failure has been written as
    // a user message. Waits for an earlier launch first; a stop of the script ends the wait.
    virtual VqsValue launch(const std::wstring& urlOrPath, int loadType, int launchKind) = 0;
    // Kills the application the runner itself launched, if it still has a process.
    virtual void closeLaunchedApp() = 0;
};

// Any thread; the launcher stays installed until it is replaced or removed with null.
void setVqsBrowserLauncher(VqsBrowserLauncher* launcher);
VqsBrowserLauncher* getVqsBrowserLauncher();

} // namespace Omrel::VQS
