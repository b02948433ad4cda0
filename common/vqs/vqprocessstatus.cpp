#include "vqs/vqprocessstatus.h"

#include "vqs/vqsfilebytes.h"

#include <wx/utils.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

// A stat line is a few hundred bytes.
constexpr size_t statBound = 64 * 1024;

// Fields of /proc/<pid>/stat after the command name, which is in parentheses and may hold blanks.
bool readStatFields(long pid, std::string& state, std::string& rest)
{
    // Read on the script thread too: never held open by what the main thread starts meanwhile.
    std::string line;
    if (Omrel::VQS::readFileBytes(L"/proc/" + std::to_wstring(pid) + L"/stat", line, statBound).result !=
            Omrel::VQS::VqsFileRead::read ||
        line.empty())
        return false;
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(line.substr(close + 1));
    fields >> state;
    std::getline(fields, rest);
    return !state.empty();
}

// The exit status of a zombie, as the toolkit reports a child's end (a signal as its negative): without reaping it when it is our child (a toolkit process object
// may still want to collect it), else from the kernel's record of it.
bool zombieExitCode(long pid, const std::string& statRest, int& exitCode)
{
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
        exitCode = info.si_code == CLD_EXITED ? info.si_status : -info.si_status;
        return true;
    }
    // exit_code is field 52 of the stat line; the text after the state starts at field 4.
    std::istringstream fields(statRest);
    std::string field;
    for (int index = 4; fields >> field; ++index) {
        if (index == 52) {
            const int status = static_cast<int>(std::strtol(field.c_str(), nullptr, 10));
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            return true;
        }
    }
    return false;
}

} // namespace

bool getProcessStatus(long pid, bool& terminated, int& exitCode)
{
    if (pid <= 0 || wxKill(pid, wxSIGNONE) != 0)
        return false;
    std::string state;
    std::string rest;
    if (readStatFields(pid, state, rest) && state == "Z") {
        terminated = true;
        zombieExitCode(pid, rest, exitCode);
        return true;
    }
    terminated = false;
    return true;
}

bool wxAttachProcess(long, wxProcess*)
{
    return false;
}
