#pragma once
// The batch console: the front end of an unattended run. It prints the banner and every user
// message of the run, to standard output or to the "o" file, hands each message to the XML
// report when one was asked for, answers the script threads' process requests on the main
// thread, and closes itself (ending the main loop) when the run is over. Its output and its
// report are written by threads of their own, so that a reader that does not read holds neither
// the main loop nor the script.

#include "ide/batch/cmdline.h"
#include "vqbackgroundwriter.h"
#include "vqusrmsg.h"

#include <wx/event.h>
#include <wx/string.h>

#include <memory>
#include <mutex>

class VqLogXmlWriter;
class VqProject;
class VqProjectDPFiltered;

// Why an output of the run was not written in full, as the user reads it: the system's reason, or
// the reader that had not taken it all by the deadline or by the end a signal gave the waits.
wxString outputFailureReason(bool timedOut, bool stoppedWaiting, int error);

class VqConsole : public wxEvtHandler {
public:
    // output: the batch output file or standard output, not owned; standard output takes ASCII.
    // deadline: how long the report's reader is waited for. reportLost is set when the XML report
    // could not be written in full.
    VqConsole(VqBackgroundWriter& output, bool toStandardOutput, VqBackgroundWriter::Deadline deadline,
              bool& reportLost);
    ~VqConsole() override;
    VqConsole(const VqConsole&) = delete;
    VqConsole& operator=(const VqConsole&) = delete;

    bool openProject(const wxString& projectFile, const wxString& runFilterFile, const VqEnableDisableEntries* entries);
    // False, after an error message, when the report file cannot be created.
    bool setOutputXmlFileName(const wxString& file);

    static void onUserMessage(const VqUserMessage* message);
    static void onRunnerStateChange();
    static void printMsg(UsrMsgType type, const wxString& text);
    static void printMsg(const wxString& text) { printMsg(umtInfo, text); }

    // Ends the batch run once the current event has been handled: the console is deleted and
    // the main loop left. A request while closing or being destroyed does nothing.
    void close();
    // Ends the run as its time limit does, after the Error message given: the script is stopped,
    // the application closed as the end of a run closes it, and the console closed. False, doing
    // nothing, when the run was over already.
    bool interrupt(const wxString& message);

    static VqConsole* console;

private:
    void writeLine(const wxString& line);

    std::unique_ptr<VqProject> project;
    std::unique_ptr<VqProjectDPFiltered> dataProvider;
    bool launched = false;
    bool closing = false;
    std::unique_ptr<VqLogXmlWriter> reportWriter;
    wxString reportFile;
    bool& reportLost;
    VqBackgroundWriter& output;
    const bool toStandardOutput;
    const VqBackgroundWriter::Deadline deadline;
    // Messages come from the main thread and the script thread: one line, one report entry at a time.
    std::mutex outputLock;
};
