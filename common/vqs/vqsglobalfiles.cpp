// The Global functions that read and write a whole text file. The names come from the script and
// opening them is the job: a file that cannot be opened or read only makes the call answer false.

#include "vqs/vqsenvpath.h"
#include "vqs/vqsfileopen.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsparserbase.h"
#include "vqs/vqsprojectinfo.h"
#include "vqs/vqsstopcheck.h"

#include "omrellib/_utf8.h"

#include <wx/filename.h>

namespace Omrel::VQS {

namespace {

// "~" is the home folder; a relative name lies in the project file's folder, else in the working directory.
wxString resolveFileName(const std::wstring& name)
{
    VqsProjectOptionsInfo project;
    wxString base;
    if (vqsCurrentProject(project))
        base = wxFileName(project.projectFileName).GetPath();
    return absoluteFileName(wxFileName(name), base).GetFullPath();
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
    // Only a regular file has a whole to read: a device or a FIFO may never end.
    const VqsFileHandle in(
        openWithoutWaiting(resolveFileName(fileName.toString(parser)), "rb", VqsFileKinds::regularOnly));
    if (!in)
        return VqsValue(false);
    std::string bytes;
    char chunk[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, in.get());
        bytes.append(chunk, got);
        if (got < sizeof chunk)
            break;
        // A file that grows while it is read need not hold the script beyond a stop.
        checkStop(parser);
    }
    if (std::ferror(in.get()))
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
    std::FILE* out = openWithoutWaiting(resolveFileName(fileName.toString(parser)), "wb", VqsFileKinds::noPipes);
    if (!out)
        return VqsValue(false);
    const std::string bytes = upToZeroByte(toUtf8(contents.isEmpty() ? std::wstring() : contents.toString(parser)));
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), out);
    // Closing writes what the stream still buffers, so it decides as well.
    const bool closed = std::fclose(out) == 0;
    return VqsValue(written == bytes.size() && closed);
}

} // namespace Omrel::VQS
