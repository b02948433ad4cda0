#include "vqs/vqsfilebytes.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <wx/filename.h>

namespace Omrel::VQS {

VqsFileRead readFileBytes(const std::wstring& path, std::string& bytes)
{
    const wxString name = wxFileName(path).GetFullPath();
    std::ifstream in(name.fn_str(), std::ios::binary);
    if (!in)
        return VqsFileRead::notOpened;
    // The size is a hint: a file that grows meanwhile is still read whole.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(name.fn_str().data(), error);
    if (!error)
        bytes.reserve(bytes.size() + static_cast<size_t>(size));
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
    return in.bad() ? VqsFileRead::notRead : VqsFileRead::read;
}

} // namespace Omrel::VQS
