#include "vqs/vqsprocesslaunch.h"

#include "vqs/vqsprocesstree.h"

#include <wx/cmdline.h>
#include <wx/utils.h>

#include <csignal>
#include <mutex>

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
    // A child that closes its end of a pipe must not end this program on our next write to it.
    static std::once_flag ignorePipeSignal;
    std::call_once(ignorePipeSignal, [] { std::signal(SIGPIPE, SIG_IGN); });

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
        return static_cast<pid_t>(pid);
    });
}


} // namespace Omrel::VQS
