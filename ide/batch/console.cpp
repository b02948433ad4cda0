/*
 * Carries a batch run from its banner to the end of the main loop. The runner reports through
 * static callbacks that find the live object through the static pointer: messages go to the output
 * and the report under one lock, while state changes and the end-of-project message can lead to
 * close(). The deletion is queued to the event loop, and the destructor then detaches the runner
 * and finishes the report. A project must be opened before the report is set up, because without
 * one no report is made.
 */
#include "ide/batch/console.h"

#include "ide/batch/projectdpfiltered.h"
#include "omrellib/_debug.h"
#include "omrellib/_utf8.h"
#include "runner/vqrunner.h"
#include "vqexeclog.h"
#include "vqproject.h"
#include "vqs/vqsprocessrequest.h"
#include "vqs/vqsprocessrequesthandler.h"
#include "vqsyserr.h"
#include "vqversion.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <wx/textfile.h>

DBG_UNIT_REGISTER()

VqConsole* VqConsole::console = nullptr;

namespace {

wxString reportWriteError(const VqLogXmlWriter& writer, const wxString& file)
{
    return wxS("Can't write XML report file '") + file + wxS("': ") +
           outputFailureReason(writer.timedOut(), writer.stoppedWaiting(), writer.error());
}

} // namespace

wxString outputFailureReason(bool timedOut, bool stoppedWaiting, int error)
{
    // A stopped wait takes precedence over a timeout, and the error code is consulted only when
    // neither flag is set.
    if (stoppedWaiting)
        return wxS("its reader did not take it all before the program ended on a signal");
    return timedOut ? wxString(wxS("its reader did not take it all within the time limit")) : wxSysErrorMsgStr(error);
}

VqConsole::VqConsole(VqBackgroundWriter& output, bool toStandardOutput, VqBackgroundWriter::Deadline deadline,
                     bool& reportLost)
    : reportLost(reportLost), output(output), toStandardOutput(toStandardOutput), deadline(deadline)
{
    // Set before the banner is printed, because onUserMessage drops a message when no console is
    // registered.
    console = this;
    printMsg(wxString::Format(wxS("\nVanquil Version %d.%d.%d%s Build %d.\n"), VQ_VERSION_MAJOR, VQ_VERSION_MINOR, 0,
                              wxString(), VQ_BUILD_NUMBER));
    Omrel::VQS::serveProcessRequests(*this);
    if (runner) {
        runner->stateChangeCallback = &VqConsole::onRunnerStateChange;
        runner->userMessageCallback = &VqConsole::onUserMessage;
        // The end of the project closes the console: what happens until it is gone, such as the
        // agent of an application that the run's end ended going away, changes nothing.
        runner->endIsFinal = true;
    }
}

VqConsole::~VqConsole()
{
    // Also covers a console destroyed without close(): an end-of-project message or state change
    // during the teardown then queues no second deletion.
    closing = true;
    Omrel::VQS::setProcessRequestHandler(nullptr);
    if (runner) {
        runner->setProject(nullptr);
        runner->userMessageCallback = nullptr;
        runner->stateChangeCallback = nullptr;
        runner->endIsFinal = false;
    }
    std::unique_ptr<VqLogXmlWriter> writer;
    {
        std::lock_guard lock(outputLock);
        // Taken out under the lock but closed after its release: printMsg below takes the same
        // lock, which is not recursive. With the member now empty, the error message is not sent
        // to the report that failed.
        writer = std::move(reportWriter);
    }
    if (writer && !writer->close()) {
        printMsg(umtError, reportWriteError(*writer, reportFile));
        reportLost = true;
    }
    // The provider was built on a raw pointer to the project, so it goes first.
    dataProvider.reset();
    project.reset();
    writeLine(wxS("\n"));
    // Cleared last, so that the error message above still finds its console.
    if (console == this)
        console = nullptr;
}

bool VqConsole::openProject(const wxString& projectFile, const wxString& runFilterFile,
                            const VqEnableDisableEntries* entries)
{
    // The project and its provider are built in locals, so a failure leaves the members and the
    // runner as they were.
    auto opened = std::make_unique<VqProject>();
    if (!opened->open(projectFile)) {
        printMsg(umtError, getSysErrMsg(wxS("Can't open project file '") + projectFile + wxS("'"), 0, opened->openFailure));
        return false;
    }
    auto provider = std::make_unique<VqProjectDPFiltered>(opened.get(), runFilterFile, entries);
    if (provider->filterUnreadable) {
        const wxString reason = provider->filterRefusal.empty() ? wxString() : wxS(": ") + provider->filterRefusal;
        printMsg(umtError, wxS("Can't read run filter file '") + runFilterFile + wxS("'") + reason);
        return false;
    }
    for (const wxString& path : provider->unknownEntries)
        printMsg(umtWarning, wxS("Can't find '") + path + wxS("' in the project, ignoring it."));
    project = std::move(opened);
    dataProvider = std::move(provider);
    // The runner gets a plain pointer while dataProvider keeps ownership; the destructor withdraws
    // it before freeing the provider.
    if (runner)
        runner->setProject(dataProvider.get());
    return true;
}

bool VqConsole::setOutputXmlFileName(const wxString& file)
{
    if (!project)
        return true;
    auto writer = std::make_unique<VqLogXmlWriter>(wxFileName(file), project.get(), deadline);
    if (!writer->isOk()) {
        // A file that opened but took no header fails the same way as one that did not open.
        printMsg(umtError, writer->isOpened() ? reportWriteError(*writer, file)
                                              : wxS("Can't create XML report file '") + file + wxS("': ") +
                                                    wxSysErrorMsgStr(writer->error()));
        return false;
    }
    // Locked only for the handover, as the error path above prints through onUserMessage, which
    // takes this lock itself. Messages printed earlier are not in the report.
    std::lock_guard lock(outputLock);
    reportWriter = std::move(writer);
    reportFile = file;
    return true;
}

// Takes no lock of its own, since onUserMessage calls it with outputLock held.
void VqConsole::writeLine(const wxString& line)
{
    if (!toStandardOutput) {
        output.write(Omrel::toUtf8(line.ToStdWstring()));
        return;
    }
    std::string ascii;
    ascii.reserve(line.length());
    // Each character above 127 becomes one '_', so "naïve" is written as "na_ve".
    for (wxUniChar c : line)
        ascii += c.GetValue() > 127 ? '_' : static_cast<char>(c.GetValue());
    output.write(ascii);
}

void VqConsole::onUserMessage(const VqUserMessage* message)
{
    DBG_TRACE(L"UM: %s", message->text.wc_str());
    VqConsole* self = console;
    if (!self)
        return;
    wxString line = message->text + wxS("\n");
    line.Replace(wxS("\n"), wxTextFile::GetEOL());
    std::lock_guard lock(self->outputLock);
    if (self->project && !message->fileName.empty())
        line = wxString::Format(wxS("%s(%d) "), self->project->getRelativeFileName(message->fileName),
                                message->line + 1) +
               line;
    self->writeLine(line);
    if (self->reportWriter)
        self->reportWriter->writeLog(message);
    // outputLock is still held here, so close() must not delete the console directly: the
    // destructor takes the same lock.
    if (message->type == umtEndProject)
        self->close();
}

// Shares the runner's message path, so the console's own messages also reach the report once there
// is one. Must not be called with outputLock held.
void VqConsole::printMsg(UsrMsgType type, const wxString& text)
{
    const VqUserMessage message(type, 0, text, nullptr, VqProjectNode());
    onUserMessage(&message);
}

void VqConsole::onRunnerStateChange()
{
    VqConsole* self = console;
    if (!self || !runner)
        return;
    const VqRunnerBase::State state = runner->getState();
    // The comparison relies on the order of the State enumerators. A state this low ends the run
    // only once a launch was seen; before that it belongs to setting the project up.
    if (state <= VqRunnerBase::stProjectSet) {
        if (self->launched)
            self->close();
    } else if (state == VqRunnerBase::stLaunched) {
        self->launched = true;
    } else if (state == VqRunnerBase::stConnectedIdle && runner->failureResult != VqRunnerBase::frNone) {
        // Stopped by a failure while the agent stays connected: no end-of-project message follows.
        self->close();
    }
}

bool VqConsole::interrupt(const wxString& message)
{
    if (closing)
        return false;
    // Printed first, so that the reason comes before whatever stopping the run reports.
    printMsg(umtError, message);
    if (runner)
        runner->stop(VqRunnerBase::sfFailure);
    // If stop() already led to close() through a callback, this call returns at once.
    close();
    return true;
}

void VqConsole::close()
{
    if (closing)
        return;
    // Set before the deletion is queued, so that a repeated request cannot queue another.
    closing = true;
    // Deferred because callers such as onUserMessage and interrupt are still running inside or on
    // behalf of this object. The destructor finishes before the loop is told to exit, so
    // reportLost is settled by then; after the delete, no member may be touched.
    CallAfter([this] {
        delete this;
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->ExitMainLoop();
    });
}
