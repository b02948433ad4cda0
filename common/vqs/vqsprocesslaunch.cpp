#include "vqs/vqsprocesslaunch.h"

#include "vqs/vqsprocessgroups.h"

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

long launchProcess(const std::vector<std::wstring>& args, wxProcess* process)
{
    // A child that closes its end of a pipe must not end this program on our next write to it.
    static std::once_flag ignorePipeSignal;
    std::call_once(ignorePipeSignal, [] { std::signal(SIGPIPE, SIG_IGN); });

    if (args.empty())
        return 0;
    std::vector<const wchar_t*> argv;
    for (const std::wstring& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const GroupStart starting;
    const long pid = wxExecute(argv.data(), wxEXEC_ASYNC | wxEXEC_MAKE_GROUP_LEADER, process);
    // Listed while the id surely names our child: a child that ended inside the start was reaped
    // there, and only this thread reaps.
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0)
        markGroupEndsWithProgram(pid, true);
    return pid;
}


} // namespace Omrel::VQS
