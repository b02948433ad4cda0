/*
 * Keeps a project as an XML tree and builds the options, file names and node sets on top of it.
 * create() and open() both drop the old tree through forgetDocument() before they set up the new
 * one. rootElement points into the tree and the options are built on one of its elements, so
 * neither may outlive it. Failures of open() leave their reason in openFailure. Relative names are
 * cached per project and cleared whenever a project is created or opened.
 */
#include "vqproject.h"

#include "vqs/vqsfilebytes.h"
#include "vqsyserr.h"
#include "vqxmldocumentload.h"
#include "vqxmlutil.h"

#include <wx/confbase.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include <cerrno>
#include <string>

namespace {

const wxString appName = wxS("Vanquil");
const wxString fileVersion = wxS("1.0");
const wxString invalidFile = wxS("Invalid or corrupted file");
// Folders in a project nest a few levels; the toolkit frees and writes its tree by recursion.
constexpr int maxProjectNesting = 256;

} // namespace

bool VqProject::readProjectFile(const wxString& path, std::string& bytes)
{
    const Omrel::VQS::VqsFileReadResult read =
        Omrel::VQS::readFileBytes(path.ToStdWstring(), bytes, Omrel::VQS::maxProjectFileBytes);
    if (read.result == Omrel::VQS::VqsFileRead::read)
        return true;
    // When the file could not be opened or read, the system's error code gives the reason. The
    // other results, which carry a limit or a kind of file, are worded by fileReadReason().
    openFailure = read.result == Omrel::VQS::VqsFileRead::notOpened || read.result == Omrel::VQS::VqsFileRead::notRead
                      ? sysErrorText(read.error)
                      : wxString(Omrel::VQS::fileReadReason(read, Omrel::VQS::maxProjectFileBytes));
    return false;
}

// The order matters: the options were built on an element of the tree, so they go while it still
// exists. Setting the document node to null frees the tree, and rootElement would then point at
// freed memory.
void VqProject::forgetDocument()
{
    projectOptions.reset();
    SetDocumentNode(nullptr);
    rootElement = nullptr;
}

bool VqProject::create()
{
    forgetDocument();
    dir.clear();
    name.clear();
    ext.clear();
    wxXmlNode* root = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Project"));
    root->AddAttribute(wxS("App"), appName);
    root->AddAttribute(wxS("Version"), fileVersion);
    // The document owns the node from here on; rootElement only borrows it.
    SetRoot(root);
    rootElement = root;
    modifiedFlag = false;
    newFlag = true;
    relativeNames.clear();
    return true;
}

wxFileName VqProject::fileToOpen(const wxString& path)
{
    const wxFileName file = absoluteFileName(wxFileName(path), wxString());
    // A folder is no file: "tests" beside its project "tests.vqp" names the project. Anything else at
    // the path is the project's file, and a device is refused with its reason; so is the folder when
    // there is no project beside it.
    if (file.GetExt().empty() &&
        (wxFileName::DirExists(file.GetFullPath()) || !wxFileName::Exists(file.GetFullPath()))) {
        wxFileName withExtension = file;
        withExtension.SetExt(wxS("vqp"));
        // The extension is added only when that file exists. Otherwise the path is answered as
        // given, and open() finds the reason it fails.
        if (wxFileName::Exists(withExtension.GetFullPath()))
            return withExtension;
    }
    return file;
}

wxString workspaceFileName(const wxString& projectFile)
{
    // Replaces the extension or adds one: "a/tests.vqp" gives "a/tests.vqw".
    wxFileName name(projectFile);
    name.SetExt(wxS("vqw"));
    return name.GetFullPath();
}

bool VqProject::open(const wxString& path)
{
    relativeNames.clear();
    openFailure.clear();
    const wxFileName file = fileToOpen(path);
    // Tested before forgetDocument(), so a mistyped name without an extension leaves the present
    // document in place. Failures further down have already dropped it.
    if (file.GetExt().empty() && !wxFileName::Exists(file.GetFullPath())) {
        openFailure = sysErrorText(ENOENT);
        return false;
    }
    forgetDocument();
    std::string bytes;
    if (!readProjectFile(file.GetFullPath(), bytes))
        return false;
    switch (loadXmlDocument(*this, bytes, maxProjectNesting)) {
    case XmlDocumentLoad::tooDeep:
        openFailure = wxString::Format(wxS("Elements nested deeper than %d levels."), maxProjectNesting);
        return false;
    case XmlDocumentLoad::malformed:
        openFailure = invalidFile;
        return false;
    case XmlDocumentLoad::loaded:
        break;
    }
    rootElement = GetRoot();
    if (!rootElement) {
        openFailure = invalidFile;
        return false;
    }
    wxString app;
    wxString version;
    // The attributes are fetched before they are compared, so the order of the conditions matters.
    // The version must match exactly: "1.1" is refused just like a missing attribute.
    if (rootElement->GetType() != wxXML_ELEMENT_NODE || rootElement->GetName() != wxS("Project")
        || !rootElement->GetAttribute(wxS("App"), &app) || !rootElement->GetAttribute(wxS("Version"), &version)
        || app != appName || version != fileVersion) {
        // The file was sound XML but no project, so the tree just loaded is released again and the
        // name parts are emptied with it.
        forgetDocument();
        dir.clear();
        name.clear();
        ext.clear();
        openFailure = invalidFile;
        return false;
    }
    // Taken over only after the root has passed, and from the resolved file, so an added extension
    // is part of the name.
    dir = file.GetPath();
    name = file.GetName();
    ext = file.GetExt();
    modifiedFlag = false;
    newFlag = false;
    resetFileChangeInfo();
    return true;
}

wxString VqProject::getFileName() const
{
    // All three parts are empty after create(), which makes an empty answer the sign of a project
    // without a file.
    if (dir.empty() && name.empty() && ext.empty())
        return wxString();
    return wxFileName(dir, name, ext).GetFullPath();
}

// Built on first use and kept until forgetDocument(), so a pointer from here must not be held
// across create() or open(). A project without an "Options" element gets one, which means that
// asking for the options can change the tree. Null without a root.
VqProjectOptions* VqProject::options()
{
    if (!projectOptions && rootElement) {
        wxXmlNode* element = findChild(rootElement, wxS("Options"));
        if (!element)
            element = appendChild(rootElement, new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Options")));
        projectOptions = std::make_unique<VqProjectOptions>(element, this);
    }
    return projectOptions.get();
}

wxString VqProject::getRelativeFileName(const wxString& path)
{
    wxString relative;
    // The key is the path as the caller wrote it, so two spellings of one file are cached apart.
    if (relativeNames.find(path, relative))
        return relative;
    wxFileName file(path);
    const wxString projectFile = getFileName();
    // With the project "/p/tests.vqp", "/p/sub/a" becomes "sub/a". While the project has no file
    // the base is empty, and the toolkit then takes the current directory.
    file.MakeRelativeTo(projectFile.empty() ? wxString() : wxFileName(projectFile).GetPath());
    relative = file.GetFullPath();
    relativeNames.insert(path, relative);
    return relative;
}

// Adds to the set the project's nodes whose paths are the values of the config's current group;
// the keys are ignored. The set is not emptied first. A caller that loads several sets can pass
// one cache, which spares walking the project tree each time.
void VqProject::loadNodesSet(wxConfigBase* config, Omrel::Containers::Set<VqProjectNode>& set,
                             Omrel::Containers::Map<wxString, VqProjectNode>* cache, int types)
{
    Omrel::Containers::Map<wxString, VqProjectNode> ownCache;
    if (!cache) {
        getRootNode().createHierarchyCache(ownCache);
        cache = &ownCache;
    }
    // Paths are names as written: "$" or "%" in a script's name is no variable to expand.
    const bool expanding = config->IsExpandingEnvVars();
    config->SetExpandEnvVars(false);
    wxString key;
    long index = 0;
    for (bool more = config->GetFirstEntry(key, index); more; more = config->GetNextEntry(key, index)) {
        wxString path = config->Read(key, wxString());
        // Older desktop files separated the names of a path with tabs.
        if (path.StartsWith(wxS("\t")))
            path.Replace(wxS("\t"), wxS("//"));
        VqProjectNode node;
        // A path that the project no longer has is skipped without a message, and so is a node
        // whose type shares no bit with types.
        if (cache->find(path, node) && (node.getType() & types) != 0)
            set.insert(node);
    }
    config->SetExpandEnvVars(expanding);
}
