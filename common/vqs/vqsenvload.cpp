#include "vqs/vqsenv.h"

#include "omrellib/_debug.h"
#include "omrellib/_exception.h"
#include "vqs/vqsdecode.h"
#include "vqs/vqsenverror.h"
#include "vqs/vqsenvpath.h"
#include "vqs/vqsobject.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {

// The names of the plain, visible "*.xml" files of an open folder, sorted so that which of two
// descriptions of one class wins does not depend on the order the file system lists them in.
std::vector<std::wstring> xmlFileNames(const wxDir& dir)
{
    std::vector<std::wstring> names;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxS("*.xml"), wxDIR_FILES); more; more = dir.GetNext(&name))
        names.push_back(name.ToStdWstring());
    std::sort(names.begin(), names.end());
    return names;
}

VqsValue fileRecord(const std::wstring& fileName, const std::wstring& xml)
{
    VqsValue record = VqsObjectClass::constructorFuncImp();
    record.setProperty(nullptr, L"fileName", VqsValue(fileName));
    record.setProperty(nullptr, L"xml", VqsValue(xml));
    return record;
}

} // namespace

void VqsEnv::load(std::wstring path, VqsEnvClassMap& map)
{
    DBG_TRACE(L"ENV: Loading class information file " + path);
    path = absolutePath(path, currentFolder());
    wxXmlDocument document;
    bool read = false;
    {
        wxLogNull quiet;
        read = document.Load(path, wxS("UTF-8"));
    }
    const wxXmlNode* root = read ? document.GetRoot() : nullptr;
    if (!root || root->GetName() != wxS("AllClasses")) {
        loadEnvError(path);
        return;
    }
    try {
        auto writer = writeLock();
        for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != wxS("ClassInfo"))
                continue;
            if (!child->HasAttribute(wxS("Name"))) {
                DBG_TRACE(L"Invalid node found");
                continue;
            }
            // Built before the class it replaces goes, so a bad description takes nothing away.
            replaceClass(map, new VqsEnvClass(child), L"Overriding class %1% info");
        }
    } catch (const Exceptions::ExceptionBase& e) {
        // The classes before the bad one stay; the rest of the file is not read.
        DBG_TRACE(L"ENV: " + e.message + L" in " + path);
        loadEnvError(path);
    }
}

void VqsEnv::loadCustomClassXmlDir(std::wstring folder, VqsEnvClassMap& map, Containers::Vector<VqsValue>& files)
{
    {
        auto writer = writeLock();
        files.clear();
    }
    folder = absolutePath(folder, executableFolder());
    if (!wxDir::Exists(folder)) {
        DBG_TRACE(L"ENV: Custom classes xml directory %s does not exists.", folder.c_str());
        return;
    }
    wxDir dir;
    {
        wxLogNull quiet;
        dir.Open(folder);
    }
    if (!dir.IsOpened()) {
        DBG_TRACE(L"ENV: Can't open custom classes xml directory %s.", folder.c_str());
        return;
    }
    DBG_TRACE(L"ENV: Looking for custom class files in: %s", folder.c_str());
    for (const std::wstring& name : xmlFileNames(dir)) {
        const std::wstring path = folder + L"/" + name;
        std::ifstream in(wxFileName(path).GetFullPath().fn_str(), std::ios::binary);
        if (!in) {
            DBG_TRACE(L"ENV: Can't open custom classes file: %s", name.c_str());
            continue;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const VqsDecodeResult decoded = decodeScriptBytes(bytes.str());
        if (in.bad() || !decoded.error.empty()) {
            DBG_TRACE(L"ENV: Can't load custom classes file: %s", name.c_str());
            continue;
        }
        if (decoded.text.empty()) {
            DBG_TRACE(L"ENV: Empty or Invalid custom classes file: %s", name.c_str());
            continue;
        }
        DBG_TRACE(L"ENV: Loading custom classes file: %s", name.c_str());
        {
            auto writer = writeLock();
            files.push_back(fileRecord(name, decoded.text));
        }
        load(path, map);
    }
    recreateDualData();
}

void VqsEnv::loadGlobal(const std::wstring& dataFolder)
{
    DBG_TRACE(L"ENV: Loading global class information...");
    clear();
    load(dataFolder + L"/flex_classes.xml", globalClasses);
    recreateDualData();
    loadCustomClassXmlDir(dataFolder + L"/classinfo", globalClasses, globalClassFiles);
    DBG_TRACE(L"ENV: Global class information loaded");
}

void VqsEnv::reloadProjectCustom(const std::wstring& folder)
{
    DBG_TRACE(L"ENV: Loading project class information...");
    {
        auto writer = writeLock();
        clearClassMap(projectClasses);
    }
    loadCustomClassXmlDir(folder, projectClasses, projectClassFiles);
    DBG_TRACE(L"ENV: Project class information loaded");
}

} // namespace Omrel::VQS
