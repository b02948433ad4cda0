#include "vqs/vqsenvpath.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <filesystem>

namespace Omrel::VQS {

std::wstring absolutePath(const std::wstring& path, const std::wstring& baseFolder)
{
    wxFileName name(path);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE, baseFolder);
    return name.GetFullPath().ToStdWstring();
}

std::wstring executableFolder()
{
    // The engine runs without an application object too (tests, tools), so it asks the kernel.
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().wstring();
}

std::wstring currentFolder()
{
    return wxGetCwd().ToStdWstring();
}

} // namespace Omrel::VQS
