#pragma once
// Reads an XML execution report into a tree and writes it as the self-contained XHTML results
// page: a verdict, a statistics table of groups and scripts, and every message per script.
// Every failure is an ExceptionBase carrying the text to show.

#include "omrellib/_datetime.h"
#include "vqusrmsg.h"

#include <wx/stream.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

// What a node, or the whole report, counts of its messages and scripts.
struct XmlRptCounts {
    int errors = 0;
    int warnings = 0;
    int actions = 0;
    int verifications = 0;
    int scripts = 0;
    int passed = 0;

    // Adds the message counts of another node; with scripts, its script counts too.
    void add(const XmlRptCounts& other, bool withScripts);
};

class XmlRptBaseNode : public XmlRptCounts {
public:
    XmlRptBaseNode(const std::wstring& name, int level, int id) : name(name), level(level), id(id) {}
    virtual ~XmlRptBaseNode() = default;

    virtual void writeStat(wxOutputStream* out) const;
    virtual void writeDetails(wxOutputStream* out) const;
    virtual Omrel::DateTime::GDateTime getStart() const = 0;
    virtual Omrel::DateTime::GDateTime getEnd() const = 0;

    // Fills the node placeholders of a template.
    wxString expandString(const wxString& templ) const;

    std::wstring name;
    int level;
    int id;  // unique within the page: links the statistics row to the details

protected:
    virtual bool isGroup() const { return false; }
};

class XmlRptMessages : public XmlRptBaseNode {
public:
    XmlRptMessages(const std::wstring& name, int level, int id, const wxString& defaultFile)
        : XmlRptBaseNode(name, level, id), defaultFile(defaultFile)
    {
    }

    // Keeps a message read from the report and counts it.
    void addMessage(std::unique_ptr<VqUserMessage> message);
    void writeDetails(wxOutputStream* out) const override;
    Omrel::DateTime::GDateTime getStart() const override;
    Omrel::DateTime::GDateTime getEnd() const override;

    std::vector<std::unique_ptr<VqUserMessage>> messages;
    wxString defaultFile;

private:
    void writeUserMessageDetails(wxOutputStream* out, const VqUserMessage& message) const;
};

class XmlRptScript : public XmlRptMessages {
public:
    XmlRptScript(const std::wstring& name, int level, int id, const wxString& file,
                 const Omrel::DateTime::GDateTime& start)
        : XmlRptMessages(name, level, id, file), start(start)
    {
    }

    Omrel::DateTime::GDateTime getStart() const override;
    Omrel::DateTime::GDateTime getEnd() const override;
    // Counts the script, as passed when none of its messages fails it; called once its messages are read.
    void finish();

    Omrel::DateTime::GDateTime start;
};

// Serves for both Startup and Shutdown.
class XmlRptStartup : public XmlRptMessages {
public:
    using XmlRptMessages::XmlRptMessages;
};

// A group's own row and section; the page's walk writes its children after it.
class XmlRptGroup : public XmlRptBaseNode {
public:
    using XmlRptBaseNode::XmlRptBaseNode;
    ~XmlRptGroup() override;

    void writeDetails(wxOutputStream* out) const override;
    Omrel::DateTime::GDateTime getStart() const override { return start; }
    Omrel::DateTime::GDateTime getEnd() const override { return end; }
    // Sums the children's counts and takes the group's times from them; called once they are read.
    void finish();

    std::vector<std::unique_ptr<XmlRptBaseNode>> children;

protected:
    bool isGroup() const override { return true; }

private:
    // Kept by finish(): asking the children for every row would make a deep report's page quadratic.
    Omrel::DateTime::GDateTime start;
    Omrel::DateTime::GDateTime end;
};

class XmlReport : public XmlRptCounts {
public:
    // Reads a report file. "Cannot open input file " and the name when it is missing, unreadable
    // or not well-formed XML; otherwise the first fault of its content.
    void load(const std::wstring& xmlFile);
    void writeHtml(wxOutputStream* out) const;

    Omrel::DateTime::GDateTime getStart() const;
    Omrel::DateTime::GDateTime getEnd() const;

    wxString name;
    std::unique_ptr<XmlRptStartup> startup;
    std::unique_ptr<XmlRptStartup> shutdown;
    std::vector<std::unique_ptr<XmlRptBaseNode>> nodes;
};

class VqXml2Html {
public:
    void process(const std::wstring& xmlFile, wxOutputStream* out);
    // The page replaces the file only once it is complete: a failure leaves the old file, or none.
    // Refuses an output that is the input file itself.
    void process(const std::wstring& xmlFile, const std::wstring& htmlFile);

    std::unique_ptr<XmlReport> report;
};

// Helpers of the page, shared with its tests.
wxString formatDuration(const Omrel::DateTime::GDateTime& start, const Omrel::DateTime::GDateTime& end);
wxString formatErrorCount(int count);
wxString replaceStrings(const wxString& text, const wxString* names, const wxString* values, int count);
void writeToStream(wxOutputStream* out, const wxString& text);
