/*
 * Turns the messages of a run into an XML report that ends with a summary of its scripts.
 * VqLogXmlWriter::writeLog hands each message to VqLogResults, which builds the summary tree, and
 * then writes it under the section that the state in section calls for. close() ends the elements
 * still open, writes the tree as Results and finishes the file. The lines go to a background
 * writer as they come or, for a replacing delivery, gather in memory until close().
 */
#include "vqexeclog.h"

#include "omrellib/_utf8.h"
#include "vqproject.h"
#include "vqs/vqsafewrite.h"
#include "vqtreewalk.h"
#include "vqusrmsg.h"
#include "vqxmlutil.h"
#include "vqversion.h"

#include <algorithm>
#include <cerrno>

using Omrel::DateTime::GDateTime;

wxString groupPathOf(const VqUserMessage* message)
{
    // Example: //A//B//s becomes A, B and s, each after a tab, and the last part is cut off, which
    // leaves the groups A and B. A path without a double slash has no group.
    wxString path = message->hierarchyPath;
    path.Replace(L"//", L"\t");
    const int lastTab = path.Find(L'\t', true);
    return lastTab == wxNOT_FOUND ? wxString() : path.Left(lastTab);
}

std::vector<wxString> groupLabels(const wxString& groupPath)
{
    std::vector<wxString> labels;
    wxString label;
    // The first character is the leading tab, so the loop starts behind it. It runs one step past
    // the end to store the last label, and empty labels are skipped.
    for (size_t i = 1; i <= groupPath.length(); ++i) {
        if (i == groupPath.length() || groupPath[i] == L'\t') {
            if (!label.empty())
                labels.push_back(label);
            label.clear();
        } else {
            label += groupPath[i];
        }
    }
    return labels;
}

namespace {

// Moves end forward to time when time is later.
void raiseTo(GDateTime& end, const GDateTime& time)
{
    if (time.dayNumber > end.dayNumber || (time.dayNumber == end.dayNumber && time.msOfDay > end.msOfDay))
        end = time;
}

} // namespace

// Closes the groups of the old path from the first label that differs, then opens the rest of the new path.
template <class Close, class Open>
void changeGroups(const wxString& oldPath, const wxString& newPath, Close close, Open open)
{
    const std::vector<wxString> oldLabels = groupLabels(oldPath);
    const std::vector<wxString> newLabels = groupLabels(newPath);
    size_t i = 0;
    while (i < oldLabels.size() && i < newLabels.size() && oldLabels[i] == newLabels[i])
        ++i;
    // Example: from A, B, C to A, D the common part has length 1, so close runs twice, for C and
    // then B, and open runs once, for D.
    for (size_t k = i; k < oldLabels.size(); ++k)
        close();
    for (size_t k = i; k < newLabels.size(); ++k)
        open(newLabels[k]);
}

wxString reportTime(const GDateTime& time)
{
    return wxString::Format(L"%s.%03d", time.dateTime2str(L"yyyy-MM-dd HH:mm:ss"), time.msOfDay % 1000);
}

double durationSeconds(const GDateTime& start, const GDateTime& end)
{
    // Example: from 86399500 ms on one day to 250 ms on the next is 86400000 - 86399250 = 750 ms,
    // or 0.75 s. The product is 64 bits wide, since 25 days in milliseconds no longer fit 32. An
    // end before the start gives 0.
    const long long ms = (static_cast<long long>(end.dayNumber) - start.dayNumber) * 86400000LL +
                         (static_cast<long long>(end.msOfDay) - start.msOfDay);
    return std::max(ms, 0LL) / 1000.0;
}

std::string reportLine(const wxString& line, int level)
{
    // level must not be negative, as it becomes a repeat count; level 2 gives four spaces.
    return Omrel::toUtf8(wxString(L' ', level * 2).ToStdWstring() + line.ToStdWstring() + L"\r\n");
}

// ---- summary tree

VqLogResultsNode::~VqLogResultsNode()
{
    releaseTree(children, [](VqLogResultsNode& node) { return &node.children; });
}

void VqLogResults::addLog(const VqUserMessage* message)
{
    if (!root) {
        // The first message of whatever type creates the root, so the total time counts from it.
        // The root is a nameless group that holds the totals and gets no Group element of its own.
        root = std::make_unique<VqLogResultsNode>(VqLogResultsNode::group, wxString(), nullptr, message->time);
        current = root.get();
        lastTime = message->time;
    }
    // Done for messages of other types too, because closeRun ends the open nodes at this time.
    raiseTo(lastTime, message->time);
    switch (message->type) {
    case umtStartScript: startScript(message); break;
    case umtEndProject: endProject(message); break;
    case umtError: error(message); break;
    default: break;
    }
}

void VqLogResults::startScript(const VqUserMessage* message)
{
    ++count;
    // After the end of a project there is no current node: a further run hangs below the root again.
    if (!current) {
        current = root.get();
        lastGroupPath.clear();
    }
    // No message marks the end of a script, so the start of the next one ends it. current must be
    // a group again before the groups change and a new node is added. A script has a parent, as
    // only the root is made without one.
    if (current->kind == VqLogResultsNode::script) {
        current->end = message->time;
        raiseTo(current->parent->end, message->time);
        current = current->parent;
    }
    checkAndCreateGroup(groupPathOf(message), message->time);
    current->children.push_back(std::make_unique<VqLogResultsNode>(
        VqLogResultsNode::script, message->scriptFile.GetFullPath(), current, message->time));
    current = current->children.back().get();
}

void VqLogResults::closeGroup()
{
    // The root stays current, so there is always a group to add to.
    if (!current->parent)
        return;
    raiseTo(current->parent->end, current->end);
    current = current->parent;
}

void VqLogResults::createChildGroup(const wxString& name, const GDateTime& time)
{
    // The vector holds pointers to the nodes, so current and the parent links stay valid when it
    // grows.
    current->children.push_back(std::make_unique<VqLogResultsNode>(VqLogResultsNode::group, name, current, time));
    current = current->children.back().get();
}

void VqLogResults::checkAndCreateGroup(const wxString& groupPath, const GDateTime& time)
{
    if (groupPath == lastGroupPath)
        return;
    changeGroups(
        lastGroupPath, groupPath, [this] { closeGroup(); },
        [this, &time](const wxString& label) { createChildGroup(label, time); });
    lastGroupPath = groupPath;
}

void VqLogResults::error(const VqUserMessage* message)
{
    if (!current)
        return;
    // Only the first error's text is kept for the summary; later ones are just counted.
    if (current->message.empty())
        current->message = message->text;
    // Counting up to the root gives each group, and the root, the total of what lies below.
    for (VqLogResultsNode* node = current; node; node = node->parent)
        ++node->errors;
}

void VqLogResults::endProject(const VqUserMessage* message)
{
    for (VqLogResultsNode* node = current; node; node = node->parent)
        raiseTo(node->end, message->time);
    // With no current node, a later closeRun changes nothing, and the end times set here stay.
    current = nullptr;
}

void VqLogResults::closeRun()
{
    // Reached with open nodes when the log ends without an end of project: they end at the latest
    // time seen.
    for (VqLogResultsNode* node = current; node; node = node->parent)
        raiseTo(node->end, lastTime);
    current = nullptr;
}

namespace {

// The summary line of a group's start or of a script.
wxString resultsLine(const VqLogResultsNode& node, VqProject* project)
{
    const double seconds = durationSeconds(node.start, node.end);
    if (node.kind == VqLogResultsNode::group)
        return wxString::Format(L"<Group name=\"%s\" time=\"%.3f\" errors=\"%d\">", encodeXmlStr(node.name), seconds,
                                node.errors);
    const wxString name = project ? project->getRelativeFileName(node.name) : node.name;
    wxString line = wxString::Format(L"<Script name=\"%s\" time=\"%.3f\" errors=\"%d\"", encodeXmlStr(name), seconds,
                                      node.errors);
    if (node.errors > 0 && !node.message.empty())
        line += L" message=\"" + encodeXmlStr(node.message) + L"\"";
    return line + L"/>";
}

} // namespace

void VqLogResults::writeXML(const std::function<void(const wxString&, int)>& writeLine, VqProject* project) const
{
    writeLine(L"<Results>", 1);
    if (root) {
        writeLine(wxString::Format(L"<Summary scripts=\"%d\" time=\"%0.3f\" errors=\"%d\"/>", count,
                                   durationSeconds(root->start, root->end), root->errors),
                  2);
        const auto children = [](const VqLogResultsNode& node) {
            return node.kind == VqLogResultsNode::group ? &node.children : nullptr;
        };
        // The root's children stand at level 2, each generation one deeper.
        walkTree(
            root->children, children,
            [&](const VqLogResultsNode& node, int depth) { writeLine(resultsLine(node, project), depth + 2); },
            [&](const VqLogResultsNode& node, int depth) {
                // A script's element closes itself, so only a group needs an end tag.
                if (node.kind == VqLogResultsNode::group)
                    writeLine(L"</Group>", depth + 2);
            });
    }
    writeLine(L"</Results>", 1);
}

// ---- the writer

VqLogXmlWriter::VqLogXmlWriter(const wxFileName& fileName, VqProject* project, VqBackgroundWriter::Deadline deadline,
                               VqReportDelivery delivery)
    : project(project), deadline(deadline)
{
    if (delivery == VqReportDelivery::replacing) {
        // The target is not touched before close(), which writes the gathered text in one go.
        whole.emplace();
        target = fileName.GetFullPath();
    } else if (file = VqBackgroundWriter::create(fileName.GetFullPath()); !file) {
        // errno is taken at once, before another call can change it. With neither whole nor file
        // set, writeLine drops what it is given.
        createError = errno;
        return;
    }
    const wxString projectPath = project ? project->getFileName() : wxString();
    writeLine(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0);
    writeLine(wxString::Format(L"<Report App=\"Vanquil\" Version=\"%d.%d\" Project=\"%s\">", VQ_VERSION_MAJOR,
                               VQ_VERSION_MINOR, encodeXmlStr(projectPath)),
              0);
    // The Report tag was written without openSection, so its level is counted here; closeSection
    // takes it back at the end.
    outlevel = 1;
    // A file that takes no header, as a full device, fails at once.
    if (file)
        static_cast<void>(file->flush(deadline));
}

VqLogXmlWriter::~VqLogXmlWriter()
{
    // The result is lost here; an owner that needs it calls close() first, and this second call
    // then does nothing.
    static_cast<void>(close());
}

bool VqLogXmlWriter::flush()
{
    return file && file->flush(deadline);
}

bool VqLogXmlWriter::close()
{
    // A repeated call returns the first one's result and writes nothing again.
    if (!isOpened() || closed)
        return complete;
    // Elements are closed from the inside out: the script, its groups, the section, and Report
    // after the results.
    switch (section) {
    case inStartup: closeSection(L"Startup"); break;
    case inScripts:
    case afterScripts:
        closeScript();
        closeAllGroups();
        closeSection(L"Scripts");
        break;
    case inShutdown:
        // A script that started after the shutdown messages may still be open here.
        closeScript();
        closeAllGroups();
        closeSection(L"Shutdown");
        break;
    case noSection: break;
    }
    // Has to come before writeXML, which computes the durations from the end times set here.
    results.closeRun();
    results.writeXML([this](const wxString& line, int level) { writeLine(line, level); }, project);
    closeSection(L"Report");
    if (whole) {
        complete = writeFileReplacing(std::string(target.fn_str()), *whole);
        // Read directly after the failed write, while errno still belongs to it.
        createError = complete ? 0 : errno;
    } else {
        complete = file->close(deadline);
    }
    closed = true;
    return complete;
}

void VqLogXmlWriter::writeLine(const wxString& line, int level)
{
    if (whole)
        whole->append(reportLine(line, level));
    else if (file)
        file->write(reportLine(line, level));
}

void VqLogXmlWriter::openSection(const wxString& tag)
{
    // tag may carry attributes, as in Group Label="A"; closeSection gets the bare name.
    writeLine(L"<" + tag + L">", outlevel);
    ++outlevel;
}

void VqLogXmlWriter::closeSection(const wxString& name)
{
    // Lowered first, so that the end tag lines up with its start tag.
    --outlevel;
    writeLine(L"</" + name + L">", outlevel);
}

wxString VqLogXmlWriter::relativeName(const wxString& fullPath) const
{
    return project ? project->getRelativeFileName(fullPath) : fullPath;
}

void VqLogXmlWriter::openScriptSection(const wxString& fullPath, const GDateTime& time)
{
    openSection(L"Script File=\"" + encodeXmlStr(relativeName(fullPath)) + L"\" Time=\"" + reportTime(time) + L"\"");
    // The full path is kept, not the relative one written above, because writeMessage compares it
    // with a message's file name.
    currentScript = fullPath;
}

void VqLogXmlWriter::closeScript()
{
    // Callers need not know whether a script is open; without one nothing is written.
    if (!currentScript)
        return;
    closeSection(L"Script");
    currentScript.reset();
}

void VqLogXmlWriter::checkAndOpenGroup(const wxString& groupPath)
{
    // An open script must be closed before this is called, or the Group tags would land inside its
    // element.
    if (groupPath == currentGroupPath)
        return;
    changeGroups(
        currentGroupPath, groupPath, [this] { closeSection(L"Group"); },
        [this](const wxString& label) { openSection(L"Group Label=\"" + encodeXmlStr(label) + L"\""); });
    currentGroupPath = groupPath;
}

void VqLogXmlWriter::closeAllGroups()
{
    // Counts labels, not tabs: an empty label opened no element and must not get an end tag.
    for (size_t k = groupLabels(currentGroupPath).size(); k > 0; --k)
        closeSection(L"Group");
    currentGroupPath.clear();
    currentScript.reset();
}

void VqLogXmlWriter::writeLog(const VqUserMessage* message)
{
    // The tree takes the message first, including the two types below, which get no Message
    // element.
    results.addLog(message);
    if (message->type == umtStartScript) {
        startScript(message);
        return;
    }
    if (message->type == umtEndProject) {
        endProject();
        return;
    }
    const wxString typeText = umt2Str(message->type);
    if (section == noSection) {
        // A first message that names a file, without a script start before it, opens that file as
        // the script; one without a file belongs to the startup.
        if (!message->fileName.empty()) {
            openSection(L"Scripts");
            openScriptSection(message->fileName, message->time);
            section = inScripts;
        } else {
            openSection(L"Startup");
            section = inStartup;
        }
    } else if (section == afterScripts) {
        // endProject left Scripts open in case another run followed. An ordinary message coming
        // first settles that, and the shutdown begins.
        closeSection(L"Scripts");
        openSection(L"Shutdown");
        section = inShutdown;
    }
    writeMessage(message, typeText);
}

void VqLogXmlWriter::writeMessage(const VqUserMessage* message, const wxString& typeText)
{
    wxString line = L"<Message Time=\"" + reportTime(message->time) + L"\" Type=\"" + typeText + L"\"";
    if (!message->fileName.empty()) {
        // File is written only where it differs from the enclosing script. With no script open,
        // the empty optional equals no name, so it is written then too.
        if (message->fileName != currentScript)
            line += L" File=\"" + encodeXmlStr(relativeName(message->fileName)) + L"\"";
        line += wxString::Format(L" Line=\"%d\" Col=\"%d\"", message->line + 1, message->col + 1);
    }
    line += L" Message=\"" + encodeXmlStr(message->text) + L"\"/>";
    writeLine(line, outlevel);
}

void VqLogXmlWriter::startScript(const VqUserMessage* message)
{
    switch (section) {
    case inStartup:
        closeSection(L"Startup");
        openSection(L"Scripts");
        section = inScripts;
        break;
    case noSection:
        openSection(L"Scripts");
        section = inScripts;
        break;
    case afterScripts: section = inScripts; break;  // a further run continues the same Scripts element
    case inScripts:
    case inShutdown: break;  // a run that starts after the shutdown messages stays inside Shutdown, balanced
    }
    // The script lies inside the innermost group, so it is closed before the groups change, and
    // the new one is opened after them.
    closeScript();
    checkAndOpenGroup(groupPathOf(message));
    openScriptSection(message->scriptFile.GetFullPath(), message->time);
}

void VqLogXmlWriter::endProject()
{
    // The project ended before a script ran, so the report goes from Startup straight to Shutdown.
    // Without a section yet, nothing is written.
    if (section == inStartup) {
        closeSection(L"Startup");
        openSection(L"Shutdown");
        section = inShutdown;
    } else if (section == inScripts) {
        closeScript();
        closeAllGroups();
        // Only the script and its groups are closed; the next message or close() decides what
        // becomes of Scripts.
        section = afterScripts;
    } else if (section == inShutdown) {
        // Ends a script that ran during the shutdown; the section stays open for further messages.
        closeScript();
        closeAllGroups();
    }
}
