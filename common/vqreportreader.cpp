// Reads an XML execution report into the converter's tree while the parser streams through the
// file. No document tree is built: a document library's tree is freed by recursion, which a
// report nested a hundred thousand groups deep turns into a crash, also when the file is broken.
#include "vqxml2htmlconv.h"

#include "omrellib/_exception.h"
#include "omrellib/_misc.h"
#include "omrellib/_utf8.h"
#include "vqs/vqsfilebytes.h"

#include <expat.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>

using Omrel::DateTime::GDateTime;
using Omrel::Exceptions::ExceptionBase;

namespace {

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

GDateTime readTime(const wxString& text)
{
    return GDateTime::str2dateTime(text.ToStdWstring().c_str(), L"yyyy-MM-dd HH:mm:ss");
}

// The attributes of one start tag, as the parser hands them over: name, value, name, ..., null.
class Attributes {
public:
    explicit Attributes(const XML_Char** list) : list(list) {}

    std::optional<wxString> find(const char* name) const
    {
        for (const XML_Char** p = list; *p; p += 2)
            if (std::strcmp(*p, name) == 0)
                return wxString::FromUTF8(p[1]);
        return std::nullopt;
    }

    wxString required(const char* name, const wchar_t* error) const
    {
        std::optional<wxString> value = find(name);
        if (!value)
            throw ExceptionBase(error);
        return *value;
    }

private:
    const XML_Char** list;
};

class ReportReader {
public:
    explicit ReportReader(XmlReport& report) : report(report) {}

    void read(const std::wstring& xmlFile);

private:
    // What an open element is to the reader. Elements it does not read, and all inside them, are skipped.
    enum class Kind { skipped, report, section, scripts, group, script };
    struct Open {
        Kind kind;
        XmlRptBaseNode* node;  // the section, group or script being read
    };

    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL onEnd(void* self, const XML_Char* name);
    Open start(const char* name, const Attributes& attributes);
    void end(const Open& element);
    Open startReport(const char* name, const Attributes& attributes);
    Open startSection(const char* name);
    Open startNode(const char* name, const Attributes& attributes, XmlRptGroup* parent);
    void readMessage(const Attributes& attributes, XmlRptMessages& node);

    XmlReport& report;
    XML_Parser parser = nullptr;
    std::vector<Open> open;
    int nextId = 0;
    // The first fault of the content. It is told only when the whole file proves well-formed,
    // since a broken file is the fault to tell then; nothing more is read after it.
    std::optional<std::wstring> fault;
    std::exception_ptr abort;  // anything else thrown: the parser stops and it is thrown again
};

void ReportReader::read(const std::wstring& xmlFile)
{
    const std::wstring cannotOpen = L"Cannot open input file " + xmlFile;
    // A report may come through a pipe, but not from a device, which could feed it without end.
    Omrel::VQS::VqsFileReadResult failure;
    const int fd = Omrel::VQS::openInputFile(xmlFile, Omrel::VQS::VqsFileKinds::regularOrPipe, failure);
    if (fd < 0) {
        const std::wstring refusal = Omrel::VQS::refusalReason(failure, Omrel::VQS::maxReportFileBytes);
        throw ExceptionBase(refusal.empty() ? cannotOpen : cannotOpen + L": " + refusal);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const std::wstring tooLarge =
        cannotOpen + L": " +
        Omrel::VQS::fileReadReason({Omrel::VQS::VqsFileRead::tooLarge, 0}, Omrel::VQS::maxReportFileBytes);
    struct stat status;
    if (fstat(fd, &status) == 0 && static_cast<unsigned long long>(status.st_size) > Omrel::VQS::maxReportFileBytes)
        throw ExceptionBase(tooLarge);
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> owner(XML_ParserCreate(nullptr),
                                                                                    XML_ParserFree);
    if (!owner)
        throw std::bad_alloc();
    parser = owner.get();
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &ReportReader::onStart, &ReportReader::onEnd);
    // Pieces that grow: the parser scans a token that spans pieces again for each, so a long one in
    // small pieces would take time that grows with the square of its length.
    size_t chunk = 64 * 1024;
    constexpr size_t maxChunk = 64 * 1024 * 1024;
    size_t total = 0;
    for (bool last = false; !last; chunk = std::min(chunk * 2, maxChunk)) {
        void* buffer = XML_GetBuffer(parser, static_cast<int>(chunk));
        if (!buffer)
            throw std::bad_alloc();
        size_t size = 0;
        while (size < chunk) {
            const ssize_t got = ::read(fd, static_cast<char*>(buffer) + size, chunk - size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw ExceptionBase(cannotOpen);
            if (got == 0) {
                last = true;
                break;
            }
            size += static_cast<size_t>(got);
        }
        total += size;
        if (total > Omrel::VQS::maxReportFileBytes)
            throw ExceptionBase(tooLarge);
        if (XML_ParseBuffer(parser, static_cast<int>(size), last) != XML_STATUS_OK) {
            if (abort)
                std::rethrow_exception(abort);
            throw ExceptionBase(cannotOpen);
        }
    }
    if (fault)
        throw ExceptionBase(*fault);
}

void XMLCALL ReportReader::onStart(void* self, const XML_Char* name, const XML_Char** attributes)
{
    auto* reader = static_cast<ReportReader*>(self);
    if (reader->fault || reader->abort)
        return;
    try {
        reader->open.push_back(reader->start(name, Attributes(attributes)));
    } catch (const ExceptionBase& e) {
        reader->fault = e.message;
    } catch (...) {
        // Exceptions must not cross the parser's C frames.
        reader->abort = std::current_exception();
        XML_StopParser(reader->parser, XML_FALSE);
    }
}

void XMLCALL ReportReader::onEnd(void* self, const XML_Char*)
{
    auto* reader = static_cast<ReportReader*>(self);
    if (reader->fault || reader->abort)
        return;
    try {
        reader->end(reader->open.back());
        reader->open.pop_back();
    } catch (...) {
        reader->abort = std::current_exception();
        XML_StopParser(reader->parser, XML_FALSE);
    }
}

ReportReader::Open ReportReader::start(const char* name, const Attributes& attributes)
{
    if (open.empty())
        return startReport(name, attributes);
    const Open& parent = open.back();
    switch (parent.kind) {
    case Kind::report: return startSection(name);
    case Kind::scripts: return startNode(name, attributes, nullptr);
    case Kind::group: return startNode(name, attributes, static_cast<XmlRptGroup*>(parent.node));
    case Kind::section:
    case Kind::script:
        if (std::strcmp(name, "Message") == 0)
            readMessage(attributes, *static_cast<XmlRptMessages*>(parent.node));
        return {Kind::skipped, nullptr};
    case Kind::skipped: break;
    }
    return {Kind::skipped, nullptr};
}

ReportReader::Open ReportReader::startReport(const char* name, const Attributes& attributes)
{
    if (std::strcmp(name, "Report") != 0)
        throw ExceptionBase(L"Invalid XML results file. Cannot find <Report> tag.");
    report.name = lastPart(attributes.required("Project", L"Cannot read Project attribute"));
    return {Kind::report, nullptr};
}

// Startup and Shutdown hold messages; every Scripts element adds its nodes; the rest, Results
// included, is not read.
ReportReader::Open ReportReader::startSection(const char* name)
{
    const bool startup = std::strcmp(name, "Startup") == 0;
    if (startup || std::strcmp(name, "Shutdown") == 0) {
        auto& part = startup ? report.startup : report.shutdown;
        if (part)
            throw ExceptionBase(startup ? L"Duplicate Startup tag." : L"Duplicate Shutdown tag.");
        part = std::make_unique<XmlRptStartup>(startup ? L"Startup" : L"Shutdown", 0, nextId++, wxString());
        return {Kind::section, part.get()};
    }
    if (std::strcmp(name, "Scripts") == 0)
        return {Kind::scripts, nullptr};
    return {Kind::skipped, nullptr};
}

// A Group or a Script inside Scripts (parent null) or inside a group.
ReportReader::Open ReportReader::startNode(const char* name, const Attributes& attributes, XmlRptGroup* parent)
{
    const int level = parent ? parent->level + 1 : 0;
    std::unique_ptr<XmlRptBaseNode> node;
    Kind kind = Kind::skipped;
    if (std::strcmp(name, "Group") == 0) {
        const wxString label = attributes.required("Label", L"Cannot read Group Label attribute");
        node = std::make_unique<XmlRptGroup>(label.ToStdWstring(), level, nextId++);
        kind = Kind::group;
    } else if (std::strcmp(name, "Script") == 0) {
        const wxString file = localPath(attributes.required("File", L"Cannot read Script File attribute"));
        const wxString time = attributes.required("Time", L"Cannot read Script Time attribute");
        node = std::make_unique<XmlRptScript>(lastPart(file).ToStdWstring(), level, nextId++, file, readTime(time));
        kind = Kind::script;
    } else {
        return {Kind::skipped, nullptr};
    }
    XmlRptBaseNode* added = node.get();
    (parent ? parent->children : report.nodes).push_back(std::move(node));
    return {kind, added};
}

void ReportReader::readMessage(const Attributes& attributes, XmlRptMessages& node)
{
    const std::optional<wxString> type = attributes.find("Type");
    const std::optional<wxString> text = attributes.find("Message");
    const std::optional<wxString> time = attributes.find("Time");
    if (!type || !text || !time)
        throw ExceptionBase(L"Cannot read message properties.");
    const UsrMsgType messageType = str2Umt(*type);
    const std::optional<wxString> file = attributes.find("File");
    int line = -1;
    if (const std::optional<wxString> lineText = attributes.find("Line"); lineText && !lineText->empty())
        line = Omrel::str2int(lineText->ToStdWstring());
    node.addMessage(std::make_unique<VqUserMessage>(messageType, *text, readTime(*time),
                                                    file ? localPath(*file) : node.defaultFile, line));
}

// A node's counts and times are complete once its element ends.
void ReportReader::end(const Open& element)
{
    switch (element.kind) {
    case Kind::section: report.add(*element.node, false); break;
    case Kind::script: static_cast<XmlRptScript*>(element.node)->finish(); break;
    case Kind::group: static_cast<XmlRptGroup*>(element.node)->finish(); break;
    case Kind::report:
    case Kind::scripts:
    case Kind::skipped: return;
    }
    // Top-level nodes count in the report; the others in their group's finish().
    if (element.kind != Kind::section && element.node->level == 0)
        report.add(*element.node, true);
}

} // namespace

void XmlReport::load(const std::wstring& xmlFile)
{
    ReportReader(*this).read(xmlFile);
}
