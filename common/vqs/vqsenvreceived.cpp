#include "vqs/vqsenv.h"

#include "omrellib/_debug.h"
#include "omrellib/_exception.h"
#include "omrellib/_utf8.h"
#include "vqs/vqsafewrite.h"
#include "vqs/vqsenverror.h"
#include "vqs/vqsenvpath.h"
#include "vqs/vqsfilebytes.h"
#include "vqs/vqsprogramstop.h"
#include "vqs/vqxmlreader.h"
#include "vqs/vqxmlwriter.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {

// The cache's class elements are children of its root.
constexpr int cachedClassIndent = 1;

// A received description taken: its element as the cache writes it, and its class.
struct ReceivedClass {
    std::string element;
    std::unique_ptr<VqsEnvClass> cls;
};

// A received description not taken, reported once the cache has been read, as it was read first.
struct RefusedClass {
    std::wstring reason;
    const std::wstring* text;
};

// Whether anything stands at the name: a file, a folder, a link that leads nowhere.
bool taken(const wxString& path)
{
    return wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW);
}

// Moves an unreadable cache aside under a free name that no folder reading takes for a class file,
// so that what it holds is kept for a person to look at.
void keepAside(const wxString& cachePath)
{
    wxString aside = cachePath + wxS(".bad");
    for (int n = 1; taken(aside); ++n)
        aside = wxString::Format(wxS("%s.bad.%d"), cachePath, n);
    if (wxRenameFile(cachePath, aside, false))
        DBG_TRACE(L"ENV: Unreadable class cache kept as %s", aside.wc_str());
    else
        DBG_TRACE(L"ENV: Unreadable class cache could not be moved aside: %s", cachePath.wc_str());
}

// The root element of a received text; none, with the reason, when the text cannot be used.
std::optional<VqXmlNode> receivedRoot(const std::wstring& text, std::wstring& reason)
{
    VqXmlReader reader;
    reader.maxDepth = VqsEnv::maxClassNesting;
    switch (reader.read(toUtf8(text))) {
    case VqXmlReader::Result::tooDeep:
        reason = L"Class description nested deeper than " + std::to_wstring(VqsEnv::maxClassNesting) + L" levels";
        return std::nullopt;
    case VqXmlReader::Result::malformed:
        reason = L"Class description that does not parse";
        return std::nullopt;
    case VqXmlReader::Result::read:
        break;
    }
    return std::move(*reader.root());
}

// Whether a cache element reads as a class; reading the cache file stops at one that does not, which
// would hide every class stored after it.
bool readsAsClass(const VqXmlNode& element)
{
    try {
        const VqsEnvClass probe(element);
        return true;
    } catch (const Exceptions::ExceptionBase& e) {
        DBG_TRACE(L"ENV: Class cache element dropped: " + e.message);
        return false;
    }
}

// Whether a child of the cache's root stays: not a class element of a received name, nor one that does
// not read as a class; elements without a name stay.
bool stays(const VqXmlNode& child, const Containers::Set<std::wstring>& receivedNames)
{
    if (!child.isElement("ClassInfo"))
        return true;
    const std::string* name = child.attribute("Name");
    if (!name) {
        DBG_TRACE(L"Invalid node found");
        return true;
    }
    return !receivedNames.contains(fromUtf8(*name)) && readsAsClass(child);
}

// Ends a merge when the program is ending.
struct LoadStopped {};

// What a new cache is, before the merge.
constexpr std::string_view emptyCache = "<AllClasses/>";

// The cache's text after the merge, as the toolkit writes a document: what the file holds around
// its root, the children that stay in the order read, then the received elements. A child is held
// as a tree only until it is written: never the whole file.
class MergedCache {
public:
    MergedCache(const Containers::Set<std::wstring>& receivedNames, const std::vector<ReceivedClass>& received)
        : receivedNames(receivedNames), received(received)
    {
        for (const ReceivedClass& r : received)
            receivedSize += r.element.size() + 2;
        reader.maxDepth = VqsEnv::maxClassNesting;
        reader.takeRootChild = [this](VqXmlNode&& child) {
            if (programStopRequested())
                throw LoadStopped();
            if (!reader.root()->isElement("AllClasses") || !stays(child, this->receivedNames))
                return;
            open();
            root->child(child);
        };
    }
    MergedCache(const MergedCache&) = delete;
    MergedCache& operator=(const MergedCache&) = delete;

    // Set when the cache was refused for its depth.
    bool tooDeep = false;

    // The text of the cache after the merge into it; none when it does not read as a cache. Once only.
    std::optional<std::string> merge(std::string_view cache)
    {
        // Mostly what stays is written as it was read: one string of about that size, grown no more.
        text.reserve(cache.size() + receivedSize);
        const VqXmlReader::Result result = reader.read(cache);
        tooDeep = result == VqXmlReader::Result::tooDeep;
        if (result != VqXmlReader::Result::read || !reader.root() || !reader.root()->isElement("AllClasses"))
            return std::nullopt;
        open();
        for (const ReceivedClass& r : received)
            root->writtenElement(r.element);
        root->close();
        text += '\n';
        const std::vector<VqXmlNode>& around = reader.document.children;
        for (auto after = around.begin() + (reader.root() - around.data()) + 1; after != around.end(); ++after)
            appendNodeLine(*after);
        return std::move(text);
    }

private:
    // Once the root has begun: the declaration, what comes before the root, the root's start tag.
    void open()
    {
        if (root)
            return;
        appendXmlDeclaration(text, reader.version, reader.doctype);
        for (const VqXmlNode* before = reader.document.children.data(); before != reader.root(); ++before)
            appendNodeLine(*before);
        root.emplace(text, *reader.root(), 0);
    }

    void appendNodeLine(const VqXmlNode& node)
    {
        appendXmlNode(text, node, 0);
        text += '\n';
    }

    const Containers::Set<std::wstring>& receivedNames;
    const std::vector<ReceivedClass>& received;
    size_t receivedSize = 0;
    VqXmlReader reader;
    std::string text;
    std::optional<XmlElementWriter> root;
};

// A failed write leaves the old cache whole; so does a cache that would be too large to read back.
// The cache is the program's own file: a link at its name is replaced, never written through.
void saveCache(const std::string& text, const wxString& cachePath)
{
    if (text.size() > maxClassFileBytes) {
        reportClassCacheTooLarge(cachePath.ToStdWstring(), maxClassFileBytes);
        return;
    }
    if (!writeFileReplacing(std::string(cachePath.utf8_str()), text, VqLinkAtName::replaced))
        DBG_TRACE(L"ENV: Can't write class cache %s", cachePath.wc_str());
}

} // namespace

void VqsEnv::addProjectCustomXMLs(std::wstring cacheFolder, const Containers::Vector<std::wstring>& xmlTexts)
{
    cacheFolder = absolutePath(cacheFolder, executableFolder());
    if (!wxDirExists(cacheFolder)) {
        wxLogNull quiet;
        wxMkdir(cacheFolder, 0777);
    }
    const wxString cachePath = wxString(cacheFolder) + wxS("/") + VqsEnv::classCacheName;

    // Every received class is built before anything changes, so a bad one replaces nothing:
    // neither the class of its name nor that class's element in the cache.
    std::vector<ReceivedClass> received;
    std::vector<RefusedClass> refused;
    Containers::Set<std::wstring> receivedNames;
    for (const std::wstring& text : xmlTexts) {
        std::wstring reason;
        const std::optional<VqXmlNode> element = receivedRoot(text, reason);
        if (!element) {
            refused.push_back({reason, &text});
            continue;
        }
        if (const std::string* name = element->attribute("Name"); !name || name->empty())
            continue;
        try {
            auto cls = std::make_unique<VqsEnvClass>(*element);
            receivedNames.insert(cls->name);
            std::string written;
            appendXmlNode(written, *element, cachedClassIndent);
            received.push_back({std::move(written), std::move(cls)});
        } catch (const Exceptions::ExceptionBase& e) {
            refused.push_back({e.message, &text});
        }
    }

    // A file read through the cache's name is neither read as the cache nor moved aside nor replaced.
    const std::wstring refusal = cacheRefusal ? cacheRefusal(cachePath.ToStdWstring()) : std::wstring();
    std::optional<std::string> cache;
    try {
        // Whatever stands there, a FIFO or a link too, is read or moved aside, never written through.
        if (refusal.empty() && taken(cachePath)) {
            std::string bytes;
            const VqsFileReadResult read = readFileBytes(cachePath.ToStdWstring(), bytes, maxClassFileBytes);
            MergedCache merged(receivedNames, received);
            if (read.result == VqsFileRead::read)
                cache = merged.merge(bytes);
            if (!cache) {
                keepAside(cachePath);
                loadEnvError(cachePath.ToStdWstring(),
                             merged.tooDeep ? tooDeepReason() : refusalReason(read, maxClassFileBytes));
            }
        }
        if (refusal.empty() && !cache) // a new cache always reads
            cache = MergedCache(receivedNames, received).merge(emptyCache);
    } catch (const LoadStopped&) {
        DBG_TRACE(L"ENV: Class cache merge stopped; the cache is left as it was");
        return;
    }
    for (const RefusedClass& r : refused)
        receivedClassError(r.reason, *r.text);
    {
        auto writer = writeLock();
        for (ReceivedClass& r : received)
            replaceClass(projectClasses, r.cls.release(), L"Overriding class %1% info from application");
        rebuildDualData();
    }
    if (cache)
        saveCache(*cache, cachePath);
    else
        reportClassCacheNotSaved(cachePath.ToStdWstring(), refusal);
    if (projectClassListChanged)
        projectClassListChanged();
}

} // namespace Omrel::VQS
