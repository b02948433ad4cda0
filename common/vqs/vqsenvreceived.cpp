#include "vqs/vqsenv.h"

#include "omrellib/_debug.h"
#include "omrellib/_exception.h"
#include "omrellib/_utf8.h"
#include "vqs/vqdocumentbytes.h"
#include "vqs/vqsenverror.h"
#include "vqs/vqsenvpath.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {

const wxString cacheFileName = wxS("_cachedClassInfo.xml");

// A received description: its element (still to join the cache document) and its class.
struct ReceivedClass {
    std::unique_ptr<wxXmlNode> element;
    std::unique_ptr<VqsEnvClass> cls;
};

// Moves an unreadable cache file aside under a name that no folder reading takes for a class
// file, so that what it holds is kept for a person to look at.
void keepAside(const wxString& cachePath)
{
    wxString aside = cachePath + wxS(".bad");
    for (int n = 1; wxFileExists(aside); ++n)
        aside = wxString::Format(wxS("%s.bad.%d"), cachePath, n);
    if (wxRenameFile(cachePath, aside, false))
        DBG_TRACE(L"ENV: Unreadable class cache kept as %s", aside.wc_str());
    else
        DBG_TRACE(L"ENV: Unreadable class cache could not be moved aside: %s", cachePath.wc_str());
}

// The cache document of the folder: the file when it reads and has the right root, else a new
// empty one (an unusable file moved aside and reported first).
void readCache(const wxString& cachePath, wxXmlDocument& cache)
{
    if (wxFileExists(cachePath)) {
        bool read = false;
        {
            wxLogNull quiet;
            read = cache.Load(cachePath, wxS("UTF-8"));
        }
        if (read && cache.GetRoot() && cache.GetRoot()->GetName() == wxS("AllClasses")) {
            // Saved in UTF-8 whatever the file declared: a received name need not fit another encoding.
            cache.SetFileEncoding(wxS("UTF-8"));
            return;
        }
        keepAside(cachePath);
        loadEnvError(cachePath.ToStdWstring());
    }
    cache.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, wxS("AllClasses")));
}

// Far deeper than a class description goes (ClassInfo, Methods, Method, Argument), and far below
// what the toolkit's walks of a tree (writing, freeing), which recurse per level, survive.
constexpr int maxReceivedNesting = 32;

// Whether the text's elements nest deeper than the limit, found without building a tree; a text
// that is not well-formed before that depth is left to the reader to refuse.
bool nestsTooDeep(const std::string& bytes)
{
    struct Walk {
        XML_Parser parser;
        int depth = 0;
        bool tooDeep = false;
    };
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> owner(XML_ParserCreate("UTF-8"),
                                                                              XML_ParserFree);
    if (!owner)
        throw std::bad_alloc();
    Walk walk{owner.get()};
    XML_SetUserData(walk.parser, &walk);
    XML_SetElementHandler(
        walk.parser,
        [](void* data, const XML_Char*, const XML_Char**) {
            auto* w = static_cast<Walk*>(data);
            if (++w->depth > maxReceivedNesting) {
                w->tooDeep = true;
                XML_StopParser(w->parser, XML_FALSE);
            }
        },
        [](void* data, const XML_Char*) { --static_cast<Walk*>(data)->depth; });
    constexpr size_t chunk = 1 << 20;
    for (size_t at = 0;;) {
        const size_t size = std::min(bytes.size() - at, chunk);
        const bool last = at + size == bytes.size();
        if (XML_Parse(walk.parser, bytes.data() + at, static_cast<int>(size), last) != XML_STATUS_OK || last)
            return walk.tooDeep;
        at += size;
    }
}

// The root element of a received text; null, with the reason, when the text cannot be used.
wxXmlNode* receivedRoot(const std::wstring& text, std::wstring& reason)
{
    const std::string bytes = toUtf8(text);
    if (nestsTooDeep(bytes)) {
        reason = L"Class description nested deeper than " + std::to_wstring(maxReceivedNesting) + L" levels";
        return nullptr;
    }
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxXmlDocument document;
    wxLogNull quiet;
    if (!document.Load(stream, wxS("UTF-8"))) {
        reason = L"Class description that does not parse";
        return nullptr;
    }
    return document.DetachRoot();
}

// The last child of the node, or null; appending after it keeps a merge linear in its size.
wxXmlNode* lastChild(wxXmlNode* node)
{
    wxXmlNode* last = node->GetChildren();
    while (last && last->GetNext())
        last = last->GetNext();
    return last;
}

// Whether a cache element reads as a class; reading the cache file stops at one that does not, which
// would hide every class stored after it.
bool readsAsClass(const wxXmlNode* element)
{
    try {
        VqsEnvClass probe(element);
        return true;
    } catch (const Exceptions::ExceptionBase& e) {
        DBG_TRACE(L"ENV: Class cache element dropped: " + e.message);
        return false;
    }
}

// Drops the cache's class elements of the given names and those that do not read as a class;
// elements without a name stay.
void dropReplacedAndBroken(wxXmlNode* cacheRoot, const Containers::Set<std::wstring>& names)
{
    wxXmlNode* child = cacheRoot->GetChildren();
    while (child) {
        wxXmlNode* next = child->GetNext();
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == wxS("ClassInfo")) {
            if (!child->HasAttribute(wxS("Name"))) {
                DBG_TRACE(L"Invalid node found");
            } else if (names.contains(child->GetAttribute(wxS("Name")).ToStdWstring()) || !readsAsClass(child)) {
                cacheRoot->RemoveChild(child);
                delete child;
            }
        }
        child = next;
    }
}

// A failed write leaves the old cache whole.
void saveCache(const wxXmlDocument& cache, const wxString& cachePath)
{
    wxLogNull quiet;
    if (!saveXmlDocument(cache, cachePath, 1))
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
    const wxString cachePath = wxString(cacheFolder) + wxS("/") + cacheFileName;
    wxXmlDocument cache;
    readCache(cachePath, cache);

    // Every received class is built before anything changes, so a bad one replaces nothing:
    // neither the class of its name nor that class's element in the cache.
    std::vector<ReceivedClass> received;
    Containers::Set<std::wstring> receivedNames;
    for (const std::wstring& text : xmlTexts) {
        std::wstring reason;
        std::unique_ptr<wxXmlNode> element(receivedRoot(text, reason));
        if (!element) {
            receivedClassError(reason, text);
            continue;
        }
        if (element->GetAttribute(wxS("Name")).empty())
            continue;
        try {
            auto cls = std::make_unique<VqsEnvClass>(element.get());
            receivedNames.insert(cls->name);
            received.push_back({std::move(element), std::move(cls)});
        } catch (const Exceptions::ExceptionBase& e) {
            receivedClassError(e.message, text);
        }
    }

    dropReplacedAndBroken(cache.GetRoot(), receivedNames);
    {
        auto writer = writeLock();
        wxXmlNode* last = lastChild(cache.GetRoot());
        for (ReceivedClass& r : received) {
            wxXmlNode* element = r.element.release();
            cache.GetRoot()->InsertChildAfter(element, last);
            last = element;
            replaceClass(projectClasses, r.cls.release(), L"Overriding class %1% info from application");
        }
        rebuildDualData();
    }
    saveCache(cache, cachePath);
    if (projectClassListChanged)
        projectClassListChanged();
}

} // namespace Omrel::VQS
