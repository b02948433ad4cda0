#include "vqs/vqsprocesslaunch.h"

#include "vqs/vqsinheritance.h"
#include "vqs/vqsprocesstree.h"

#include <wx/cmdline.h>
#include <wx/utils.h>

namespace Omrel::VQS {

std::vector<std::wstring> splitCommandLine(const wxString& command)
{
    std::vector<std::wstring> args;
    for (const wxString& arg : wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX))
        args.push_back(arg.ToStdWstring());
    return args;
}

std::wstring joinedArgs(const std::vector<std::wstring>& args)
{
    std::wstring text;
    for (const std::wstring& arg : args)
        text += (text.empty() ? L"" : L" ") + arg;
    return text;
}

TreeRoot launchProcess(const std::vector<std::wstring>& args, wxProcess* process, bool endsWithProgram)
{
    // A child that closes its end of a pipe must not end this program on our next write to it, nor
    // a write past the file-size limit; a library may have ignored either signal since the start,
    // which the child would inherit.
    catchPipeSignal();
    catchFileSizeSignal();
    if (args.empty())
        return TreeRoot();
    std::vector<const wchar_t*> argv;
    for (const std::wstring& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    ProcessTracker& tracker = ProcessTracker::get();
    return tracker.start(endsWithProgram, [&](uint32_t mark) {
        // The toolkit's start hands our environment on as it is; with an environment of its own, its
        // child would rebuild it between fork and exec, which another thread holding a lock then may
        // leave waiting for ever.
        tracker.markOwnEnvironment(mark);
        const long pid = wxExecute(argv.data(), wxEXEC_ASYNC | wxEXEC_MAKE_GROUP_LEADER, process);
        tracker.markOwnEnvironment(0);
        // Its child closes every descriptor but the standard ones; the pipes it made here, and the
        // one that tells of ended children, would go to what others start.
        markDescriptorsCloseOnExec();
        return static_cast<pid_t>(pid);
    });
}


} // namespace Omrel::VQS
