#include "vqs/vqsprocesslaunch.h"

#include <wx/cmdline.h>
#include <wx/utils.h>

#include <csignal>
#include <mutex>
#include <string>
#include <vector>

namespace Omrel::VQS {

long launchProcess(const wxString& command, wxProcess* process)
{
    // A child that closes its end of a pipe must not end this program on our next write to it.
    static std::once_flag ignorePipeSignal;
    std::call_once(ignorePipeSignal, [] { std::signal(SIGPIPE, SIG_IGN); });

    const wxArrayString args = wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX);
    if (args.empty())
        return 0;
    std::vector<std::wstring> texts;
    for (const wxString& arg : args)
        texts.push_back(arg.ToStdWstring());
    std::vector<const wchar_t*> argv;
    for (const std::wstring& text : texts)
        argv.push_back(text.c_str());
    argv.push_back(nullptr);
    return wxExecute(argv.data(), wxEXEC_ASYNC | wxEXEC_MAKE_GROUP_LEADER, process);
}

} // namespace Omrel::VQS
