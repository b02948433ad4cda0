/*
 * Turns the XML report of a run into an HTML page. process loads the file into a tree of groups,
 * scripts and message nodes, and writeHtml then goes over that tree twice, once for the statistics
 * rows and once for the details, filling the placeholders of the page templates through
 * replaceStrings. Counts start in addMessage and move upwards in finish: a group sums its children
 * and takes its times from them, so the children must be finished before their group.
 */
#include "vqxml2htmlconv.h"

#include "omrellib/_exception.h"
#include "omrellib/_utf8.h"
#include "vqfileidentity.h"
#include "vqs/vqsafewrite.h"
#include "vqtreewalk.h"
#include "vqxmlutil.h"
#include "vqversion.h"
#include "vqxml2htmltemplates.h"

#include <boost/format.hpp>
#include <wx/log.h>

#include <algorithm>

using Omrel::DateTime::GDateTime;
using Omrel::DateTime::GTimeDuration;
using Omrel::Exceptions::ExceptionBase;

namespace {

// Day 0 with 0 milliseconds stands for no time; a group skips such children when it looks for its
// start and end.
bool isZero(const GDateTime& time) { return time.dayNumber == 0 && time.msOfDay == 0; }

wxString formatTime(const GDateTime& time) { return time.dateTime2str(); }

wxString rowClass(bool group, int errors, int warnings)
{
    if (group)
        return L"Group";
    return errors ? L"Error" : warnings ? L"Warning" : L"Action";
}

// Errors outrank warnings: one error and two warnings give Fail, not Warnings. rowClass keeps the
// same precedence, except that a group has its own class whatever it counted.
wxString statusText(int errors, int warnings)
{
    if (errors)
        return L"<span class=\"STAT_FAIL\">Fail</span>";
    if (warnings)
        return L"<span class=\"STAT_WARN\">Warnings</span>";
    return L"<span class=\"STAT_PASS\">Pass</span>";
}

// The children of a node: those of a group, null for any other node.
const std::vector<std::unique_ptr<XmlRptBaseNode>>* childrenOf(const XmlRptBaseNode& node)
{
    const auto* group = dynamic_cast<const XmlRptGroup*>(&node);
    return group ? &group->children : nullptr;
}

// The overload for changing a tree; releaseTree needs it to empty each group's children.
std::vector<std::unique_ptr<XmlRptBaseNode>>* childrenOf(XmlRptBaseNode& node)
{
    auto* group = dynamic_cast<XmlRptGroup*>(&node);
    return group ? &group->children : nullptr;
}

// Refuses an output path that names the input file, also through another path to it.
void checkDistinctFiles(const std::wstring& xmlFile, const std::wstring& htmlFile)
{
    if (sameKeptFile(identify(xmlFile), identify(htmlFile)))
        throw ExceptionBase(L"Output file " + htmlFile + L" is the input file");
}

} // namespace

// With withScripts false the messages are still added, but the tallies of scripts and passed
// scripts stay as they are.
void XmlRptCounts::add(const XmlRptCounts& other, bool withScripts)
{
    errors += other.errors;
    warnings += other.warnings;
    actions += other.actions;
    verifications += other.verifications;
    if (withScripts) {
        scripts += other.scripts;
        passed += other.passed;
    }
}

// Gives whole seconds, with the rest of the milliseconds cut off: a dayCount of 1 and an msOfDay
// of 1999 give "86401 sec".
wxString formatDuration(const GDateTime& start, const GDateTime& end)
{
    const GTimeDuration d = end - start;
    // Spans of more than 68 years do not fit an int of seconds.
    return wxString::Format(L"%lld sec", static_cast<long long>(d.dayCount) * 86400 + d.msOfDay / 1000);
}

wxString formatErrorCount(int count)
{
    return count == 0 ? wxString(L"0") : wxString::Format(L"<span class=\"styleError\">%d</span>", count);
}

// Replaces placeholders in a single pass from left to right. names and values are parallel arrays
// of count entries, and every name must begin with an opening bracket, since only there is a match
// tried. Inserted values are not searched again, so a script that is itself called "[NODE_ID]"
// keeps that name on the page.
wxString replaceStrings(const wxString& text, const wxString* names, const wxString* values, int count)
{
    wxString result;
    size_t pos = 0;
    while (pos < text.length()) {
        const size_t open = text.find(L'[', pos);
        if (open == wxString::npos) {
            result.append(text, pos, wxString::npos);
            break;
        }
        result.append(text, pos, open - pos);
        const wxString* name = std::find_if(names, names + count, [&](const wxString& candidate) {
            return text.compare(open, candidate.length(), candidate) == 0;
        });
        if (name != names + count) {
            result += values[name - names];
            pos = open + name->length();
        } else {
            // A bracket that begins no known name is ordinary text. Moving on by just one
            // character still finds a placeholder right behind it: "[[NODE_ID]" with id 7 gives
            // "[7".
            result += L'[';
            pos = open + 1;
        }
    }
    return result;
}

void writeToStream(wxOutputStream* out, const wxString& text)
{
    // The stream takes a length in bytes, which differs from the number of characters as soon as
    // the text leaves ASCII.
    const std::string bytes = Omrel::toUtf8(text.ToStdWstring());
    out->Write(bytes.data(), bytes.size());
}

// ---- nodes

wxString XmlRptBaseNode::expandString(const wxString& templ) const
{
    const GDateTime start = getStart();
    const GDateTime end = getEnd();
    const wxString names[] = {L"[NODE_ROW_CLASS]", L"[NODE_INDENT]",     L"[NODE_ID]",
                              L"[NODE_NAME]",      L"[NODE_EXEC_START]", L"[NODE_EXEC_END]",
                              L"[NODE_EXEC_DUR]",  L"[NODE_ACTIONS]",    L"[NODE_VERIFICATIONS]",
                              L"[NODE_WARNINGS]",  L"[NODE_ERRORS]",     L"[NODE_STATUS]"};
    // Each value answers the name at the same place in names, so an entry must be added to or
    // removed from both arrays together. The indent grows by 20 for each level, so level 3 gives
    // 60; the long long factor makes the product fit the %lld format.
    const wxString values[] = {rowClass(isGroup(), errors, warnings),
                               wxString::Format(L"%lld", level * 20LL),
                               wxString::Format(L"%d", id),
                               // Names come from project files: shown as text, never as markup.
                               encodeXmlStr(name),
                               formatTime(start),
                               formatTime(end),
                               formatDuration(start, end),
                               wxString::Format(L"%d", actions),
                               wxString::Format(L"%d", verifications),
                               wxString::Format(L"%d", warnings),
                               formatErrorCount(errors),
                               statusText(errors, warnings)};
    return replaceStrings(templ, names, values, std::size(names));
}

void XmlRptBaseNode::writeStat(wxOutputStream* out) const { writeToStream(out, expandString(ReportPage::statRow)); }

// Writes the part common to all nodes. The overrides for messages and groups call this first and
// then add their own part.
void XmlRptBaseNode::writeDetails(wxOutputStream* out) const
{
    writeToStream(out, expandString(ReportPage::details));
}

// Takes ownership of the message. Types other than the four counted ones are kept for the details
// but change no count. The type is read before the move, which leaves the pointer null.
void XmlRptMessages::addMessage(std::unique_ptr<VqUserMessage> message)
{
    switch (message->type) {
    case umtError: ++errors; break;
    case umtWarning: ++warnings; break;
    case umtAction: ++actions; break;
    case umtVerification: ++verifications; break;
    default: break;
    }
    messages.push_back(std::move(message));
}

// Goes by the order in which messages were added, not by comparing their times; a node without
// messages answers a default time.
GDateTime XmlRptMessages::getStart() const { return messages.empty() ? GDateTime() : messages.front()->time; }

GDateTime XmlRptMessages::getEnd() const { return messages.empty() ? GDateTime() : messages.back()->time; }

void XmlRptMessages::writeDetails(wxOutputStream* out) const
{
    XmlRptBaseNode::writeDetails(out);
    writeToStream(out, ReportPage::logStart);
    for (const auto& message : messages)
        writeUserMessageDetails(out, *message);
    writeToStream(out, ReportPage::logEnd);
}

void XmlRptMessages::writeUserMessageDetails(wxOutputStream* out, const VqUserMessage& message) const
{
    wxString position = L"-";
    if (message.line >= 0) {
        position = wxString::Format(L"Line %d", message.line);
        if (message.fileName != defaultFile)
            position += L", " + encodeXmlStr(message.fileName);
        if (!message.fileName.empty())
            position = L"<a href=\"file:" + encodeXmlStr(message.fileName) + wxString::Format(L"#%d\">", message.line) +
                       position + L"</a>";
    }
    // The name fills both the class and the type placeholder, and is empty for a type that umt2Str
    // has no name for.
    const wxString typeName = umt2Str(message.type);
    const wxString names[] = {L"[MESSAGE_CLASS]", L"[MESSAGE_TIME]", L"[MESSAGE_POS]", L"[MESSAGE_TYPE]",
                              L"[MESSAGE_TEXT]"};
    const wxString values[] = {typeName, formatTime(message.time), position, typeName, encodeXmlStr(message.text)};
    writeToStream(out, replaceStrings(ReportPage::messageRow, names, values, std::size(names)));
}

GDateTime XmlRptScript::getStart() const { return start; }

// A script without messages ends when it starts, so its duration is 0 sec.
GDateTime XmlRptScript::getEnd() const { return messages.empty() ? start : messages.back()->time; }

// Makes the script count as one in the totals, passed or not. Warnings do not fail it, and a
// script without messages passes. The values are assigned rather than added, so this step gives
// the same result when repeated.
void XmlRptScript::finish()
{
    scripts = 1;
    passed = std::none_of(messages.begin(), messages.end(), [](const auto& message) { return failsScript(*message); })
                 ? 1
                 : 0;
}

// Takes the subtree apart in a loop. Left to the vector, each group's destructor would run inside
// that of its parent and a deep report could exhaust the stack. The lambda is there because
// childrenOf is overloaded and cannot be passed by its bare name.
XmlRptGroup::~XmlRptGroup()
{
    releaseTree(children, [](XmlRptBaseNode& node) { return childrenOf(node); });
}

void XmlRptGroup::writeDetails(wxOutputStream* out) const
{
    XmlRptBaseNode::writeDetails(out);
    writeToStream(out, ReportPage::groupSpacer);
}

// Adds the children's counts to the group's own, so it must run once, after all children are
// complete; a second run would count them twice.
void XmlRptGroup::finish()
{
    for (const auto& child : children)
        add(*child, true);
    // Children without a time are passed over: with an empty first child, the group starts when
    // the second one does. If no child has a time, start is left unchanged.
    for (const auto& child : children) {
        if (!isZero(child->getStart())) {
            start = child->getStart();
            break;
        }
    }
    // The same search from the back, for the last child that has an end.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!isZero((*it)->getEnd())) {
            end = (*it)->getEnd();
            break;
        }
    }
}

// ---- the report

GDateTime XmlReport::getStart() const
{
    // The parts stand in the order startup, nodes, shutdown, and the first one present gives the
    // start. getEnd asks them in the opposite order.
    if (startup)
        return startup->getStart();
    if (!nodes.empty())
        return nodes.front()->getStart();
    if (shutdown)
        return shutdown->getStart();
    return GDateTime();
}

GDateTime XmlReport::getEnd() const
{
    if (shutdown)
        return shutdown->getEnd();
    if (!nodes.empty())
        return nodes.back()->getEnd();
    if (startup)
        return startup->getEnd();
    return GDateTime();
}

// Writes the page strictly from top to bottom, since the stream is never moved back: header, a
// statistics row for each node, totals, details, footer. Startup and shutdown are outside the node
// tree, so both passes write them separately around the walk.
void XmlReport::writeHtml(wxOutputStream* out) const
{
    const wxString result = errors     ? L"<span class=\"styleError\">ERRORS FOUND</span>"
                            : warnings ? L"<span class=\"styleWarning\">WARNINGS FOUND</span>"
                                       : L"<span class=\"stylePassed\">ALL OK</span>";
    const GDateTime start = getStart();
    const GDateTime end = getEnd();
    const wxString headerNames[] = {L"[PROJECT_NAME]", L"[GLOBAL_RESULT]", L"[GLOBAL_START]", L"[GLOBAL_END]",
                                    L"[GLOBAL_DUR]"};
    const wxString headerValues[] = {encodeXmlStr(name), result, formatTime(start), formatTime(end),
                                     formatDuration(start, end)};
    writeToStream(out, replaceStrings(ReportPage::header, headerNames, headerValues, std::size(headerNames)));

    // Groups before their children, depth first, without recursion however deep the report.
    const auto children = [](const XmlRptBaseNode& node) { return childrenOf(node); };
    // walkTree also wants a function for leaving a node; a row or a details block needs no closing
    // part after the children.
    const auto nothing = [](const XmlRptBaseNode&, int) {};
    if (startup)
        startup->writeStat(out);
    walkTree(nodes, children, [out](const XmlRptBaseNode& node, int) { node.writeStat(out); }, nothing);
    if (shutdown)
        shutdown->writeStat(out);

    const wxString totalNames[] = {L"[STAT_TOTAL_SCRIPTS]", L"[STAT_PASSED_SCRIPTS]", L"[STAT_FAILED_SCRIPTS]"};
    // Failed scripts are derived, not counted: 5 scripts with 3 passed show 2 in the error style,
    // while 0 stays plain.
    const wxString totalValues[] = {wxString::Format(L"%d", scripts), wxString::Format(L"%d", passed),
                                    formatErrorCount(scripts - passed)};
    writeToStream(out, replaceStrings(ReportPage::totals, totalNames, totalValues, std::size(totalNames)));

    if (startup)
        startup->writeDetails(out);
    walkTree(nodes, children, [out](const XmlRptBaseNode& node, int) { node.writeDetails(out); }, nothing);
    if (shutdown)
        shutdown->writeDetails(out);

    // The footer is a boost format string rather than a template with bracketed names. It must
    // take exactly these three arguments in this order, as boost throws by default when their
    // number does not match.
    writeToStream(out, (boost::wformat(ReportPage::footer) % VQ_VERSION_MAJOR % VQ_VERSION_MINOR %
                        formatTime(GDateTime::now()).ToStdWstring())
                           .str());
}

// ---- the converter

namespace {

// The page's file as a stream: what it takes goes to the replacing file.
class PageFileStream : public wxOutputStream {
public:
    explicit PageFileStream(VqReplacingFile& file) : file(file) {}

protected:
    // Reports either the full size or nothing. The error set on failure is what makes the stream's
    // own state show that the write failed.
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        if (file.write(static_cast<const char*>(buffer), size))
            return size;
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }

private:
    VqReplacingFile& file;
};

} // namespace

// The loaded report stays in the member after the call; the next call replaces it with a new one.
void VqXml2Html::process(const std::wstring& xmlFile, wxOutputStream* out)
{
    report = std::make_unique<XmlReport>();
    report->load(xmlFile);
    report->writeHtml(out);
}

void VqXml2Html::process(const std::wstring& xmlFile, const std::wstring& htmlFile)
{
    // This comes before the page is opened, because a page written over its own input would
    // destroy the report it is made from.
    checkDistinctFiles(xmlFile, htmlFile);
    VqReplacingFile page;
    if (!page.open(Omrel::toUtf8(htmlFile)))
        throw ExceptionBase(L"Cannot open output file " + htmlFile);
    PageFileStream out(page);
    // An exception from loading or writing leaves the function here, before commit is reached.
    process(xmlFile, &out);
    // The reason comes from the error the file object kept, not from the thread's last system
    // error, which later calls may have changed.
    if (!page.commit())
        throw ExceptionBase(L"Cannot write output file " + htmlFile + L": " +
                            wxSysErrorMsgStr(page.error()).ToStdWstring());
}
