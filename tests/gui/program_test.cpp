// The Vanquil program started without -b on the test's display: it opens the IDE's main window.
#include "support/gui_environment.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class IdeProgram : public ::testing::Test {
protected:
    // Starts Vanquil with these arguments and a home of its own; its standard error goes to a file.
    void start(const std::vector<std::string>& args)
    {
        // All prepared before the fork: the child of a threaded process only execs.
        std::ofstream(home / ".Vanquil 3") << "[Updates]\nAutoCheckEnable=0\n";
        std::vector<std::string> environment = {"HOME=" + home.path.string(),
                                                "XDG_STATE_HOME=" + (home / "state").string(),
                                                "XDG_CONFIG_HOME=" + (home / "config").string(),
                                                "LC_ALL=C.UTF-8"};
        for (const char* name : {"DISPLAY", "XAUTHORITY", "PATH"})
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> texts = {VANQUIL_PATH};
        texts.insert(texts.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        const int err = open((home / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(err, 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(err, 2);
            execve(VANQUIL_PATH, argv.data(), envp.data());
            _exit(127);
        }
        close(err);
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string traceLog() const { return readFile(home / "state" / "Vanquil" / "Logs" / "Vanquil 3.log"); }
    bool waitForTrace(const std::string& text) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (traceLog().find(text) != std::string::npos)
                return true;
            // Checks the log every so often; the deadline bounds the wait, not the pace.
            usleep(20000);
        }
        return false;
    }

    TempDir home;
    pid_t pid = -1;
};

} // namespace

TEST_F(IdeProgram, OpensTheMainWindowOnTheDisplay)
{
    start({});
    EXPECT_TRUE(waitForTrace("Showing main window")) << traceLog();
    EXPECT_NE(traceLog().find("Creating MainView(pos = [-1,-1], size = [800,500], maximized=0)"), std::string::npos);
}

TEST_F(IdeProgram, ProjectOptionSaysProjectsCannotBeOpenedYet)
{
    start({"-p", "some.vqp"});
    ASSERT_TRUE(waitForTrace("Showing main window")) << traceLog();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (readFile(home / "stderr").find("projects cannot be opened") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
        usleep(20000);
    EXPECT_NE(readFile(home / "stderr").find("projects cannot be opened in the IDE yet"), std::string::npos);
}
