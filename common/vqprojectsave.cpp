#include "vqproject.h"

#include "vqs/vqdocumentbytes.h"
#include "vqs/vqsafewrite.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include <cerrno>

namespace {

// The reader takes a few characters (U+00AA, U+00B5, U+00BA) in the names of an ISO-8859-1 file
// that it refuses in the UTF-8 that projects are saved in; such a document must not replace a file.
bool opensAgain(const std::string& bytes)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxXmlDocument document;
    wxLogNull quiet;
    return document.Load(in, wxS("UTF-8"));
}

} // namespace

bool VqProject::writeFile()
{
    const wxString path = getFileName();
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string bytes;
    if (!xmlDocumentBytes(*this, 1, bytes))
        return false;
    if (!opensAgain(bytes)) {
        errno = EINVAL;
        return false;
    }
    return writeFileReplacing(std::string(path.utf8_str()), bytes);
}

bool VqProject::save()
{
    SetVersion(wxS("1.0"));
    SetFileEncoding(wxS("utf-8"));
    if (!writeFile())
        return false;
    modifiedFlag = false;
    newFlag = false;
    resetFileChangeInfo();
    return true;
}

VqProject::StoredFiles VqProject::rebaseScriptFiles(const wxString& fromDir, const wxString& toDir)
{
    StoredFiles stored;
    for (VqProjectNode script = getRootNode().getNextScript(); !script.isNull(); script = script.getNextScript()) {
        wxString text;
        const bool present = script.element->GetAttribute(wxS("File"), &text);
        stored.push_back({script.element, present, text});
        wxFileName file = script.getFileProperty();
        if (file.IsRelative())
            file = absoluteFileName(file, fromDir);
        file.MakeRelativeTo(toDir);
        script.setFileProperty(file);
    }
    return stored;
}

void VqProject::restoreScriptFiles(const StoredFiles& stored)
{
    for (const StoredFile& file : stored) {
        file.element->DeleteAttribute(wxS("File"));
        if (file.present)
            file.element->AddAttribute(wxS("File"), file.text);
    }
}

bool VqProject::save(const wxString& path)
{
    relativeNames.clear();
    const wxString oldDir = dir;
    const wxString oldName = name;
    const wxString oldExt = ext;
    const wxFileName file = absoluteFileName(wxFileName(path), wxString());
    dir = file.GetPath();
    name = file.GetName();
    ext = file.GetExt();
    const StoredFiles stored = rebaseScriptFiles(oldDir, dir);
    if (ext.empty())
        ext = wxS("vqp");
    if (save())
        return true;
    // The project stays the file it was: the next save must not go to a file nobody chose.
    const int error = errno;
    restoreScriptFiles(stored);
    dir = oldDir;
    name = oldName;
    ext = oldExt;
    errno = error;
    return false;
}
