#include "vqxml2htmlconv.h"

#include "omrellib/_exception.h"
#include "omrellib/_misc.h"
#include "omrellib/_utf8.h"
#include "vqxmlutil.h"
#include "vqversion.h"
#include "vqxml2htmltemplates.h"

#include <boost/format.hpp>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include <sys/stat.h>

using Omrel::DateTime::GDateTime;
using Omrel::DateTime::GTimeDuration;
using Omrel::Exceptions::ExceptionBase;

namespace {

bool isZero(const GDateTime& time) { return time.dayNumber == 0 && time.msOfDay == 0; }

wxString formatTime(const GDateTime& time) { return time.dateTime2str(); }

// "/" and "\" both separate folders in report paths, whichever system wrote them.
wxString localPath(const wxString& path)
{
    wxString local = path;
    local.Replace(L"\\", L"/");
    return local;
}

wxString lastPart(const wxString& path)
{
    const wxString local = localPath(path);
    const int slash = local.Find(L'/', true);
    return slash == wxNOT_FOUND ? local : local.Mid(slash + 1);
}

wxString requiredAttribute(wxXmlNode* element, const wxString& name, const wchar_t* error)
{
    wxString value;
    if (!element->GetAttribute(name, &value))
        throw ExceptionBase(error);
    return value;
}

GDateTime readTime(const wxString& text)
{
    return GDateTime::str2dateTime(text.ToStdWstring().c_str(), L"yyyy-MM-dd HH:mm:ss");
}

wxString rowClass(bool group, int errors, int warnings)
{
    if (group)
        return L"Group";
    return errors ? L"Error" : warnings ? L"Warning" : L"Action";
}

wxString statusText(int errors, int warnings)
{
    if (errors)
        return L"<span class=\"STAT_FAIL\">Fail</span>";
    if (warnings)
        return L"<span class=\"STAT_WARN\">Warnings</span>";
    return L"<span class=\"STAT_PASS\">Pass</span>";
}

// Refuses an output path that names the input file, also through another path to it.
void checkDistinctFiles(const std::wstring& xmlFile, const std::wstring& htmlFile)
{
    struct stat in{};
    struct stat out{};
    if (stat(Omrel::toUtf8(xmlFile).c_str(), &in) == 0 && stat(Omrel::toUtf8(htmlFile).c_str(), &out) == 0 &&
        in.st_dev == out.st_dev && in.st_ino == out.st_ino)
        throw ExceptionBase(L"Output file " + htmlFile + L" is the input file");
}

} // namespace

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

wxString replaceStrings(const wxString& text, const wxString* names, const wxString* values, int count)
{
    wxString result;
    size_t pos = 0;
    while (pos < text.length()) {
        int found = -1;
        if (text[pos] == L'[') {
            for (int i = 0; i < count; ++i) {
                if (text.compare(pos, names[i].length(), names[i]) == 0) {
                    found = i;
                    break;
                }
            }
        }
        if (found >= 0) {
            result += values[found];
            pos += names[found].length();
        } else {
            result += text[pos++];
        }
    }
    return result;
}

void writeToStream(wxOutputStream* out, const wxString& text)
{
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
    const wxString values[] = {rowClass(isGroup(), errors, warnings),
                               wxString::Format(L"%d", level * 20),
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

void XmlRptBaseNode::writeDetails(wxOutputStream* out) const
{
    writeToStream(out, expandString(ReportPage::details));
}

std::unique_ptr<XmlRptBaseNode> XmlRptBaseNode::load(wxXmlNode* element, int level, int& nextId)
{
    if (element->GetType() != wxXML_ELEMENT_NODE)
        return nullptr;
    if (element->GetName() == L"Group") {
        const wxString label = requiredAttribute(element, L"Label", L"Cannot read Group Label attribute");
        auto group = std::make_unique<XmlRptGroup>(label.ToStdWstring(), level, nextId++);
        for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
            if (auto node = load(child, level + 1, nextId)) {
                group->add(*node, true);
                group->children.push_back(std::move(node));
            }
        }
        return group;
    }
    if (element->GetName() == L"Script") {
        const wxString file = localPath(requiredAttribute(element, L"File", L"Cannot read Script File attribute"));
        const wxString time = requiredAttribute(element, L"Time", L"Cannot read Script Time attribute");
        auto script =
            std::make_unique<XmlRptScript>(lastPart(file).ToStdWstring(), level, nextId++, file, readTime(time));
        script->loadMessages(element);
        script->scripts = 1;
        script->passed = script->errors == 0 ? 1 : 0;
        return script;
    }
    return nullptr;
}

void XmlRptMessages::loadMessages(wxXmlNode* element)
{
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != L"Message")
            continue;
        wxString type, text, time;
        if (!child->GetAttribute(L"Type", &type) || !child->GetAttribute(L"Message", &text) ||
            !child->GetAttribute(L"Time", &time))
            throw ExceptionBase(L"Cannot read message properties.");
        const UsrMsgType messageType = str2Umt(type);
        wxString file = defaultFile;
        wxString fileAttribute;
        if (child->GetAttribute(L"File", &fileAttribute))
            file = localPath(fileAttribute);
        int line = -1;
        wxString lineText;
        if (child->GetAttribute(L"Line", &lineText) && !lineText.empty())
            line = Omrel::str2int(lineText.ToStdWstring());
        messages.push_back(std::make_unique<VqUserMessage>(messageType, text, readTime(time), file, line));
        switch (messageType) {
        case umtError: ++errors; break;
        case umtWarning: ++warnings; break;
        case umtAction: ++actions; break;
        case umtVerification: ++verifications; break;
        default: break;
        }
    }
}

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
    const wxString typeName = umt2Str(message.type);
    const wxString names[] = {L"[MESSAGE_CLASS]", L"[MESSAGE_TIME]", L"[MESSAGE_POS]", L"[MESSAGE_TYPE]",
                              L"[MESSAGE_TEXT]"};
    const wxString values[] = {typeName, formatTime(message.time), position, typeName, encodeXmlStr(message.text)};
    writeToStream(out, replaceStrings(ReportPage::messageRow, names, values, std::size(names)));
}

GDateTime XmlRptScript::getStart() const { return start; }

GDateTime XmlRptScript::getEnd() const { return messages.empty() ? start : messages.back()->time; }

void XmlRptGroup::writeStat(wxOutputStream* out) const
{
    XmlRptBaseNode::writeStat(out);
    for (const auto& child : children)
        child->writeStat(out);
}

void XmlRptGroup::writeDetails(wxOutputStream* out) const
{
    XmlRptBaseNode::writeDetails(out);
    writeToStream(out, ReportPage::groupSpacer);
    for (const auto& child : children)
        child->writeDetails(out);
}

GDateTime XmlRptGroup::getStart() const
{
    for (const auto& child : children) {
        const GDateTime start = child->getStart();
        if (!isZero(start))
            return start;
    }
    return GDateTime();
}

GDateTime XmlRptGroup::getEnd() const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const GDateTime end = (*it)->getEnd();
        if (!isZero(end))
            return end;
    }
    return GDateTime();
}

// ---- the report

void XmlReport::load(wxXmlNode* report)
{
    name = lastPart(requiredAttribute(report, L"Project", L"Cannot read Project attribute"));
    int nextId = 0;
    for (wxXmlNode* child = report->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString tag = child->GetName();
        if (tag == L"Startup" || tag == L"Shutdown") {
            auto& part = tag == L"Startup" ? startup : shutdown;
            if (part)
                throw ExceptionBase(tag == L"Startup" ? L"Duplicate Startup tag." : L"Duplicate Shutdown tag.");
            part = std::make_unique<XmlRptStartup>(tag.ToStdWstring(), 0, nextId++, wxString());
            part->loadMessages(child);
            add(*part, false);
        } else if (tag == L"Scripts") {
            for (wxXmlNode* node = child->GetChildren(); node; node = node->GetNext()) {
                if (auto loaded = XmlRptBaseNode::load(node, 0, nextId)) {
                    add(*loaded, true);
                    nodes.push_back(std::move(loaded));
                }
            }
        }
    }
}

GDateTime XmlReport::getStart() const
{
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

    if (startup)
        startup->writeStat(out);
    for (const auto& node : nodes)
        node->writeStat(out);
    if (shutdown)
        shutdown->writeStat(out);

    const wxString totalNames[] = {L"[STAT_TOTAL_SCRIPTS]", L"[STAT_PASSED_SCRIPTS]", L"[STAT_FAILED_SCRIPTS]"};
    const wxString totalValues[] = {wxString::Format(L"%d", scripts), wxString::Format(L"%d", passed),
                                    formatErrorCount(scripts - passed)};
    writeToStream(out, replaceStrings(ReportPage::totals, totalNames, totalValues, std::size(totalNames)));

    if (startup)
        startup->writeDetails(out);
    for (const auto& node : nodes)
        node->writeDetails(out);
    if (shutdown)
        shutdown->writeDetails(out);

    writeToStream(out, (boost::wformat(ReportPage::footer) % VQ_VERSION_MAJOR % VQ_VERSION_MINOR %
                        formatTime(GDateTime::now()).ToStdWstring())
                           .str());
}

// ---- the converter

void VqXml2Html::process(const std::wstring& xmlFile, wxOutputStream* out)
{
    report.reset();
    {
        // The document is released before the page is written: only the report tree stays.
        wxXmlDocument document;
        {
            wxLogNull quiet;  // the caller shows our own message instead of the parser's
            if (!wxFileName::FileExists(xmlFile) || !document.Load(xmlFile, L"UTF-8"))
                throw ExceptionBase(L"Cannot open input file " + xmlFile);
        }
        wxXmlNode* root = document.GetRoot();
        if (!root || root->GetName() != L"Report")
            throw ExceptionBase(L"Invalid XML results file. Cannot find <Report> tag.");
        report = std::make_unique<XmlReport>();
        report->load(root);
    }
    report->writeHtml(out);
}

void VqXml2Html::process(const std::wstring& xmlFile, const std::wstring& htmlFile)
{
    checkDistinctFiles(xmlFile, htmlFile);
    wxLogNull quiet;
    wxFileOutputStream out(htmlFile);
    if (!out.IsOk())
        throw ExceptionBase(L"Cannot open output file " + htmlFile);
    process(xmlFile, &out);
    out.Close();
}
