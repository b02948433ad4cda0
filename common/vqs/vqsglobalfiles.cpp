// The Global functions that read and write a whole text file. The names come from the script and
// opening them is the job: a file that cannot be opened or read only makes the call answer false.

#include "vqs/vqsglobal.h"
#include "vqs/vqsparserbase.h"
#include "vqs/vqsprojectinfo.h"

#include "omrellib/_utf8.h"

#include <wx/filename.h>

#include <fstream>

namespace Omrel::VQS {

namespace {

// "~" is the home folder; a relative name lies in the project file's folder, else in the working directory.
std::string resolveFileName(const std::wstring& name)
{
    VqsProjectOptionsInfo project;
    wxString base;
    if (vqsCurrentProject(project))
        base = wxFileName(project.projectFileName).GetPath();
    wxFileName file(name);
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE, base);
    return toUtf8(file.GetFullPath().ToStdWstring());
}

std::string upToZeroByte(std::string bytes)
{
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    return bytes;
}

} // namespace

VqsValue VqsGlobalImp::fileGetContents(VqsParserBase* parser, const VqsValue& fileName)
{
    if (parser->isAnalyseMode())
        return VqsValue(L"");
    std::ifstream in(resolveFileName(fileName.toString(parser)), std::ios::binary);
    if (!in)
        return VqsValue(false);
    // istream::read turns a failing read (a folder, a device error) into the bad bit instead of throwing.
    std::string bytes;
    char chunk[1 << 16];
    do {
        in.read(chunk, sizeof chunk);
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    } while (in);
    if (in.bad())
        return VqsValue(false);
    bytes = upToZeroByte(std::move(bytes));
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    std::wstring text = fromUtf8(bytes);
    // A file in another encoding is a failed read, not an empty file: the caller must be able to tell.
    if (toUtf8(text) != bytes)
        return VqsValue(false);
    return VqsValue(text);
}

VqsValue VqsGlobalImp::filePutContents(VqsParserBase* parser, const VqsValue& fileName, const VqsValue& contents)
{
    if (parser->isAnalyseMode())
        return VqsValue(false);
    std::ofstream out(resolveFileName(fileName.toString(parser)), std::ios::binary | std::ios::trunc);
    if (!out)
        return VqsValue(false);
    const std::string bytes = upToZeroByte(toUtf8(contents.isEmpty() ? std::wstring() : contents.toString(parser)));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return VqsValue(!out.fail());
}

} // namespace Omrel::VQS
