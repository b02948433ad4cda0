#pragma once
// What scripts may learn of the project being run: its file and the options that concern the
// application under test. The runner installs its source; with none installed there is no project.

#include <string>

namespace Omrel::VQS {

struct VqsProjectOptionsInfo {
    std::wstring projectFileName; // full path: folder, name and extension
    bool launchApp = false;
    bool closeApp = false;
    std::wstring appPathOrURL;
    bool waitForAgent = false;
    bool allowMultiConnection = false;
    // The project's load type: standalone 0, useloader 1, remoteloader 2, air 3, execcommand 4.
    int appLoadType = 0;
};

class VqsProjectSource {
public:
    virtual ~VqsProjectSource() = default;
    // False when no project is set.
    virtual bool currentProject(VqsProjectOptionsInfo& out) = 0;
};

// Any thread; the source stays installed until it is replaced or removed with null.
void setVqsProjectSource(VqsProjectSource* source);
// Fills `out` from the installed source; false when there is no source or no project.
bool vqsCurrentProject(VqsProjectOptionsInfo& out);

} // namespace Omrel::VQS
