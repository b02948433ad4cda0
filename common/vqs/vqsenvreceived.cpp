#include "vqs/vqsenv.h"

#include "omrellib/_debug.h"
#include "omrellib/_exception.h"
#include "omrellib/_utf8.h"
#include "vqs/vqsenverror.h"
#include "vqs/vqsenvpath.h"

#include <memory>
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

// The root element of a received text; null when the text does not parse.
wxXmlNode* receivedRoot(const std::wstring& text)
{
    const std::string bytes = toUtf8(text);
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxXmlDocument document;
    wxLogNull quiet;
    if (!document.Load(stream, wxS("UTF-8")))
        return nullptr;
    return document.DetachRoot();
}

// Drops the cache's class elements of the given names; elements without a name stay.
void dropReplaced(wxXmlNode* cacheRoot, const Containers::Set<std::wstring>& names)
{
    wxXmlNode* child = cacheRoot->GetChildren();
    while (child) {
        wxXmlNode* next = child->GetNext();
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == wxS("ClassInfo")) {
            if (!child->HasAttribute(wxS("Name"))) {
                DBG_TRACE(L"Invalid node found");
            } else if (names.contains(child->GetAttribute(wxS("Name")).ToStdWstring())) {
                cacheRoot->RemoveChild(child);
                delete child;
            }
        }
        child = next;
    }
}

// Writes beside the cache and renames over it, so that a failed write leaves the old cache whole.
void saveCache(const wxXmlDocument& cache, const wxString& cachePath)
{
    const wxString temporary = cachePath + wxS(".tmp");
    wxLogNull quiet;
    if (!cache.Save(temporary, 1) || !wxRenameFile(temporary, cachePath, true)) {
        wxRemoveFile(temporary);
        DBG_TRACE(L"ENV: Can't write class cache %s", cachePath.wc_str());
    }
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
        std::unique_ptr<wxXmlNode> element(receivedRoot(text));
        if (!element) {
            DBG_TRACE(L"ENV: Class description from application does not parse: " + text);
            loadEnvError(cachePath.ToStdWstring());
            continue;
        }
        if (element->GetAttribute(wxS("Name")).empty())
            continue;
        try {
            auto cls = std::make_unique<VqsEnvClass>(element.get());
            receivedNames.insert(cls->name);
            received.push_back({std::move(element), std::move(cls)});
        } catch (const Exceptions::ExceptionBase& e) {
            DBG_TRACE(L"ENV: " + e.message + L" received from application: " + text);
            loadEnvError(cachePath.ToStdWstring());
        }
    }

    dropReplaced(cache.GetRoot(), receivedNames);
    {
        auto writer = writeLock();
        for (ReceivedClass& r : received) {
            cache.GetRoot()->AddChild(r.element.release());
            replaceClass(projectClasses, r.cls.release(), L"Overriding class %1% info from application");
        }
        rebuildDualData();
    }
    saveCache(cache, cachePath);
    if (projectClassListChanged)
        projectClassListChanged();
}

} // namespace Omrel::VQS
