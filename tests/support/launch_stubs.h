#pragma once
// Programs the launch may start, as stubs in a folder of their own that is the whole search path
// (with the system's folders for the shell's tools): each records its process id and its
// arguments, then stays until it is killed. The default browser is named by a stub xdg-mime and a
// desktop entry under XDG_DATA_HOME; the AIR Debug Launcher is a stub the preferences point at.

#include "ide/vqconfig.h"
#include "runner/flexmodule.h"
#include "support/runner_fixture.h"
#include "support/temp_dir.h"

#include <wx/utils.h>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// What a stub was started with.
struct StubRun {
    pid_t pid = 0;
    std::vector<std::wstring> args;
};

class LaunchStubs {
public:
    LaunchStubs() : savedPath(std::getenv("PATH") ? std::getenv("PATH") : ""), savedPrefs(prefs)
    {
        std::filesystem::create_directories(dir / "bin");
        std::filesystem::create_directories(dir / "runs");
        std::filesystem::create_directories(dir / "xdg" / "applications");
        std::filesystem::create_directories(dir / "tmp");
        setenv("VQ_STUB_RUNS", (dir / "runs").c_str(), 1);
        setenv("PATH", ((dir / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
        setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        for (const char* name : {"firefox", "safari", "mybrowser", "Firefox", "defaultbrowser"})
            addStub(dir / "bin" / name);
        addStub(adlPath());
        writeExecutable(dir / "bin" / "xdg-mime", "#!/bin/sh\nprintf '%s\\n' \"$VQ_DEFAULT_DESKTOP\"\n");
        defaultBrowser("defaultbrowser");
        prefs.adlExePath = adlPath().string();
        prefs.customLaunch = wxString();
        prefs.launchKind = lkDefault;
    }
    ~LaunchStubs()
    {
        for (pid_t pid : startedPids())
            kill(pid, SIGKILL);
        setenv("PATH", savedPath.c_str(), 1);
        for (const char* name : {"VQ_STUB_RUNS", "XDG_DATA_HOME", "TMPDIR", "VQ_DEFAULT_DESKTOP"})
            unsetenv(name);
        prefs = savedPrefs;
    }

    // The default browser's desktop entry starts this program; none when empty.
    void defaultBrowser(const std::string& program)
    {
        if (program.empty()) {
            unsetenv("VQ_DEFAULT_DESKTOP");
            return;
        }
        const std::string id = "stub-" + program + ".desktop";
        std::ofstream(dir / "xdg" / "applications" / id)
            << "[Desktop Entry]\nType=Application\nName=Stub\nExec=" << program << " %u\n";
        setenv("VQ_DEFAULT_DESKTOP", id.c_str(), 1);
    }
    void removeStub(const std::string& name) { std::filesystem::remove(dir / "bin" / name); }
    std::filesystem::path stubPath(const std::string& name) const { return dir / "bin" / name; }
    std::filesystem::path adlPath() const { return dir / "adl folder" / "adl"; }

    // The run of that stub once it has recorded it; nothing when it has not (yet).
    std::optional<StubRun> runOf(const std::string& name) const
    {
        const std::filesystem::path file = dir / "runs" / name;
        if (!std::filesystem::exists(file))
            return std::nullopt;
        std::vector<std::string> fields;
        std::string field;
        std::ifstream in(file, std::ios::binary);
        while (std::getline(in, field, '\0'))
            fields.push_back(field);
        StubRun run;
        run.pid = static_cast<pid_t>(std::stol(fields.at(0)));
        for (size_t i = 2; i < fields.size(); ++i)
            run.args.push_back(wxString::FromUTF8(fields[i]).ToStdWstring());
        return run;
    }
    std::vector<std::string> stubsRun() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "runs"))
            if (entry.path().extension() != ".part")
                names.push_back(entry.path().filename().string());
        return names;
    }
    std::vector<std::filesystem::path> tempFiles() const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "tmp"))
            files.push_back(entry.path());
        return files;
    }

    TempDir dir;

private:
    std::vector<pid_t> startedPids() const
    {
        std::vector<pid_t> pids;
        for (const std::string& name : stubsRun())
            if (const std::optional<StubRun> run = runOf(name))
                pids.push_back(run->pid);
        return pids;
    }
    static void writeExecutable(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        chmod(path.c_str(), 0755);
    }
    // Records "pid, count, arguments..." NUL-separated under the stub's name, whole or not at all.
    static void addStub(const std::filesystem::path& path)
    {
        writeExecutable(path, "#!/bin/sh\n"
                              "f=\"$VQ_STUB_RUNS/$(basename \"$0\")\"\n"
                              "printf '%s\\0' \"$$\" \"$#\" \"$@\" > \"$f.part\" && mv \"$f.part\" \"$f\"\n"
                              "exec sleep 300\n");
    }

    std::string savedPath;
    Preferences savedPrefs;
};

// What a project's launch options ask for, with the error box on as in a run.
inline VqRunnerFlex::LaunchParams launchParams(VqProjectOptions::AppLoadType loadType, LaunchKind kind,
                                               const std::wstring& param, const std::wstring& action)
{
    VqRunnerFlex::LaunchParams p;
    p.param = param;
    p.loadType = loadType;
    p.browser = kind;
    p.launchAction = action;
    p.showErrorBox = true;
    return p;
}
