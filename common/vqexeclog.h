#pragma once
// The XML execution report: written while messages arrive, completed with its summary when the
// writer is destroyed. UTF-8 without a byte-order mark, CR LF line ends, two spaces per level.
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <Report App="Vanquil" Version="3.7" Project="...">
//     <Startup>  messages before the first script  </Startup>
//     <Scripts>  <Group Label=".."> <Script File=".." Time=".."> <Message .../> ...  </Scripts>
//     <Shutdown> messages after the end of the project </Shutdown>
//     <Results>  <Summary .../> and the tree of groups and scripts with times and errors </Results>
//   </Report>

#include "omrellib/_datetime.h"
#include "vqbackgroundwriter.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VqProject;
class VqUserMessage;

// One group or script of the summary tree.
struct VqLogResultsNode {
    enum Kind { group, script };

    VqLogResultsNode(Kind kind, const wxString& name, VqLogResultsNode* parent, const Omrel::DateTime::GDateTime& start)
        : kind(kind), name(name), parent(parent), start(start), end(start)
    {
    }
    ~VqLogResultsNode();
    VqLogResultsNode(const VqLogResultsNode&) = delete;
    VqLogResultsNode& operator=(const VqLogResultsNode&) = delete;

    Kind kind;
    wxString name;
    VqLogResultsNode* parent;
    Omrel::DateTime::GDateTime start;
    Omrel::DateTime::GDateTime end;
    int errors = 0;
    wxString message;  // the first non-empty error text
    std::vector<std::unique_ptr<VqLogResultsNode>> children;
};

// Builds the summary tree from the same messages as the report.
class VqLogResults {
public:
    void addLog(const VqUserMessage* message);
    // Ends the scripts and groups still open at the last message: a run that a time limit or a
    // stop ended sends no end of project, yet it lasted until then.
    void closeRun();
    // Hands each line of the Results element, with its level, to writeLine.
    void writeXML(const std::function<void(const wxString&, int)>& writeLine, VqProject* project) const;

    int count = 0;  // start-of-script markers seen

private:
    void startScript(const VqUserMessage* message);
    void checkAndCreateGroup(const wxString& groupPath, const Omrel::DateTime::GDateTime& time);
    void createChildGroup(const wxString& name, const Omrel::DateTime::GDateTime& time);
    void closeGroup();
    void error(const VqUserMessage* message);
    void endProject(const VqUserMessage* message);

    std::unique_ptr<VqLogResultsNode> root;
    VqLogResultsNode* current = nullptr;
    wxString lastGroupPath;
    Omrel::DateTime::GDateTime lastTime;
};

// How the report reaches its file. Streamed: line by line as the messages come, so that a reader can
// follow a run and a run cut short leaves what it wrote. Replacing: whole at the close, in place of
// what the file held only once all of it is written (writeFileReplacing), so that a save that fails
// leaves the file as it was.
enum class VqReportDelivery { streamed, replacing };

// Streamed, the lines go to the file through a writer thread: a reader that does not read holds no
// caller. The deadline bounds every wait for that reader: for the header when the writer is made,
// and for the whole report when it closes.
class VqLogXmlWriter {
public:
    VqLogXmlWriter(const wxFileName& file, VqProject* project,
                   VqBackgroundWriter::Deadline deadline = std::nullopt,
                   VqReportDelivery delivery = VqReportDelivery::streamed);
    // Completes the report unless close() did; whether that worked is then not told.
    ~VqLogXmlWriter();
    VqLogXmlWriter(const VqLogXmlWriter&) = delete;
    VqLogXmlWriter& operator=(const VqLogXmlWriter&) = delete;

    // True while the file is open and no line is known to have failed; once a streamed writer is
    // made, its header is known to be written. A replacing writer is open until its close.
    bool isOk() const { return !closed && (whole || (file && file->error() == 0 && !file->timedOut())); }
    // Whether the file was created at all; a replacing writer's is made by its close.
    bool isOpened() const { return file != nullptr || whole; }
    // Calls must not overlap; the writer keeps nothing of the message.
    void writeLog(const VqUserMessage* message);
    // Waits until the lines so far are written; false when one failed or the deadline passed first,
    // and for a replacing writer, which writes nothing before its close.
    [[nodiscard]] bool flush();
    // Closes what is open, writes the summary and closes the file. False when the file never
    // opened, a line or the close failed, or the deadline passed first: the report on disk is then
    // incomplete. A line that failed ends the writing, so that a report with a gap never looks whole.
    [[nodiscard]] bool close();
    // The system error of the failed create, of the first failed write or of the close; 0 when
    // none failed. Replacing, only the close writes.
    int error() const { return file ? file->error() : createError; }
    // Whether the report's reader had not taken it all by the deadline, or by the time that
    // VqBackgroundWriter::stopWaitingBy set; and whether it was that time.
    bool timedOut() const { return file && file->timedOut(); }
    bool stoppedWaiting() const { return file && file->stoppedWaiting(); }

private:
    enum Section { noSection, inStartup, inScripts, afterScripts, inShutdown };

    void writeLine(const wxString& line, int level);
    void openSection(const wxString& tag);
    void closeSection(const wxString& name);
    void openScriptSection(const wxString& fullPath, const Omrel::DateTime::GDateTime& time);
    void closeScript();
    void checkAndOpenGroup(const wxString& groupPath);
    void closeAllGroups();
    void writeMessage(const VqUserMessage* message, const wxString& typeText);
    void startScript(const VqUserMessage* message);
    void endProject();
    wxString relativeName(const wxString& fullPath) const;

    std::unique_ptr<VqBackgroundWriter> file;  // streamed
    std::optional<std::string> whole;           // replacing: the report, put in place by the close
    wxString target;                            // replacing: the file the close puts it in
    VqProject* project;
    VqBackgroundWriter::Deadline deadline;
    int createError = 0;
    bool closed = false;
    bool complete = false;
    int outlevel = 0;
    Section section = noSection;
    std::optional<wxString> currentScript;  // the open Script element's file, which may be empty
    wxString currentGroupPath;
    VqLogResults results;
};

// The group path of a start-of-script message: its hierarchy path with "//" as tabs, cut before
// the script's own name; and the labels of such a path.
wxString groupPathOf(const VqUserMessage* message);
std::vector<wxString> groupLabels(const wxString& groupPath);

// Report time: "yyyy-MM-dd HH:mm:ss.mmm".
wxString reportTime(const Omrel::DateTime::GDateTime& time);
// end - start in seconds, never below 0.
double durationSeconds(const Omrel::DateTime::GDateTime& start, const Omrel::DateTime::GDateTime& end);

// One report line, indented by level, as UTF-8 with CR LF.
std::string reportLine(const wxString& line, int level);
