#include "vqs/vqsprocesslaunch.h"

#include "vqs/vqsprocessgroups.h"
#include "vqs/vqsprocesstree.h"

#include <wx/cmdline.h>
#include <wx/utils.h>

#include <csignal>
#include <cstring>
#include <mutex>

extern char** environ;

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

namespace {

// The bytes as text, when they come back from it as they were.
bool asText(const char* bytes, size_t length, wxString& text)
{
    text = wxString(bytes, wxConvLibc, length);
    const wxScopedCharBuffer back = text.mb_str(wxConvLibc);
    return back.length() == length && std::memcmp(back.data(), bytes, length) == 0;
}

// Our environment with the tree's mark, for the toolkit's start, which converts every variable to
// text and back: false when one would not come back as it was, as bytes outside the character set
// would not; the new process then keeps our environment as it is, without the mark.
bool markedEnvironment(uint32_t mark, wxExecuteEnv& env)
{
    for (char** entry = environ; *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        wxString name;
        wxString value;
        if (!equals || equals == *entry || !asText(*entry, static_cast<size_t>(equals - *entry), name) ||
            !asText(equals + 1, std::strlen(equals + 1), value))
            return false;
        env.env[name] = value;
    }
    const auto [name, value] = ProcessTracker::get().markVariable(mark);
    env.env[wxString(name)] = wxString(value);
    return true;
}

} // namespace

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
    const uint32_t mark = tracker.prepareStart();
    wxExecuteEnv env;
    const bool marked = markedEnvironment(mark, env);
    const GroupStart starting;
    const long pid = wxExecute(argv.data(), wxEXEC_ASYNC | wxEXEC_MAKE_GROUP_LEADER, process, marked ? &env : nullptr);
    return tracker.started(mark, static_cast<pid_t>(pid > 0 ? pid : 0), endsWithProgram);
}


} // namespace Omrel::VQS
