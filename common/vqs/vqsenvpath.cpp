#include "vqs/vqsenvpath.h"

#include "omrellib/_utf8.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <filesystem>

namespace Omrel::VQS {

wxFileName absoluteFileName(const wxFileName& file, const wxString& base)
{
    wxFileName result(file);
    // The toolkit would drop a "~name" of no such user and leave the rest relative to no folder at all.
    const wxArrayString& dirs = file.GetDirs();
    if (!dirs.empty() && dirs[0].StartsWith(wxS("~")) && wxGetUserHome(dirs[0].Mid(1)).empty())
        result.PrependDir(wxS("."));
    result.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE, base);
    return result;
}

std::wstring absolutePath(const std::wstring& path, const std::wstring& baseFolder)
{
    return absoluteFileName(wxFileName(path), baseFolder).GetFullPath().ToStdWstring();
}

std::wstring executableFolder()
{
    // The engine runs without an application object too (tests, tools), so it asks the kernel.
    std::error_code error;
    // Through UTF-8: the standard library converts wide names in the "C" locale, which holds ASCII only.
    return fromUtf8(std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string());
}

std::wstring currentFolder()
{
    return wxGetCwd().ToStdWstring();
}

} // namespace Omrel::VQS
