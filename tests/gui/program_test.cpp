// The Vanquil program started without -b on the test's display: it opens the IDE's main window.
#include "support/event_loop.h"
#include "support/gui_environment.h"
#include "support/process_gone.h"

#include <csignal>
#include <functional>
#include <map>
#include <thread>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class IdeProgram : public ::testing::Test {
protected:
    // Starts the program with these arguments and a home of its own; its standard error goes to a
    // file, and the descriptors named closed are closed.
    void start(const std::vector<std::string>& args, const std::string& preferences = std::string(),
               const std::vector<int>& closed = {})
    {
        // All prepared before the fork: the child of a threaded process only execs.
        std::filesystem::create_directories(home / "config");
        std::ofstream(home / "config" / "Vanquil 3.conf") << preferences << "\n[Updates]\nAutoCheckEnable=0\n";
        std::vector<std::string> environment = {"HOME=" + home.path.string(),
                                                "XDG_STATE_HOME=" + (home / "state").string(),
                                                "XDG_CONFIG_HOME=" + (home / "config").string(), locale};
        // The checkers' options too (the toolkit's own leaks), no accessibility bus, and this test
        // program's agent port, which no other process's run takes.
        for (const char* name : {"DISPLAY", "XAUTHORITY", "PATH", "NO_AT_BRIDGE", "VANQUIL_AGENT_PORT", "LSAN_OPTIONS",
                                 "ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> texts = {program};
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
            for (const int descriptor : closed)
                close(descriptor);
            execve(program.c_str(), argv.data(), envp.data());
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
        return waitForChild([&] { return traceLog().find(text) != std::string::npos; }, std::chrono::seconds(60));
    }
    // Waits with this process's events running: the child's paste check asks the owner of the clipboard,
    // which may be this process after an earlier test, and waits for the answer before anything else.
    static bool waitForChild(const std::function<bool()>& condition, std::chrono::seconds limit)
    {
        return yieldUntil([&condition] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return condition();
        }, limit);
    }

    // The exit status once the program has ended by itself, -1 when it has not within the limit.
    int exitStatus()
    {
        int raw = 0;
        if (!waitForChild([&] { return waitpid(pid, &raw, WNOHANG) == pid; }, std::chrono::seconds(60)))
            return -1;
        pid = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -2;
    }

    TempDir home;
    std::string program = VANQUIL_PATH;
    std::string locale = "LC_ALL=C.UTF-8";
    pid_t pid = -1;
};

} // namespace

TEST_F(IdeProgram, OpensTheMainWindowOnTheDisplay)
{
    start({});
    EXPECT_TRUE(waitForTrace("Showing main window")) << traceLog();
    EXPECT_NE(traceLog().find("Creating MainView(pos = [-1,-1], size = [800,500], maximized=0)"), std::string::npos);
}

// Regression: with the standard descriptors closed, the files the IDE opened, its trace log first,
// took their numbers. The IDE program by itself, as Vanquil starts it.
TEST_F(IdeProgram, ClosedStandardDescriptorsAreNoFilesOfItsOwn)
{
    program = (std::filesystem::path(VANQUIL_PATH).parent_path() / "VanquilIDE").string();
    start({}, std::string(), {0, 1, 2});
    ASSERT_TRUE(waitForTrace("Showing main window")) << traceLog();
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        std::error_code error;
        const std::filesystem::path link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(descriptor);
        EXPECT_EQ(std::filesystem::read_symlink(link, error).string(), "/dev/null") << descriptor;
    }
}

// Regression: the IDE's trace log, opened first, emptied a project of its name before anything looked.
TEST_F(IdeProgram, AProjectThatIsTheTraceLogIsRefusedAndKept)
{
    const std::filesystem::path log = home / "state" / "Vanquil" / "Logs" / "Vanquil 3.log";
    std::filesystem::create_directories(log.parent_path());
    std::ofstream(log) << "kept\n";
    start({"-p", log.string()});
    EXPECT_EQ(exitStatus(), 2);
    EXPECT_EQ(readFile(home / "stderr"),
              "The trace log '" + log.string() + "' and the project file '" + log.string() + "' are the same file.\n");
    EXPECT_EQ(readFile(log), "kept\n");
}

// Regression: the IDE compared its trace log with the project alone, so a trace log that led to the
// project's desktop file, a script, a class file, the class cache or the preferences emptied that file
// as the IDE started.
TEST_F(IdeProgram, ATraceLogThatLeadsToAFileTheIdeReadsIsRefusedAndTheFileKept)
{
    const std::filesystem::path log = home / "state" / "Vanquil" / "Logs" / "Vanquil 3.log";
    const std::filesystem::path project = home / "p" / "p.vqp";
    const std::map<std::string, std::pair<std::filesystem::path, std::string>> inputs = {
        {"the script file", {home / "p" / "s.vqs", "trace(\"kept\");\n"}},
        {"the workspace file", {home / "p" / "p.vqw", "[Info]\nSign=Vanquil project desktop file\nVersion=2\n"}},
        {"the class file", {home / "p" / "classinfo" / "mine.xml", "<AllClasses/>\n"}},
        {"the class cache", {home / "p" / "classinfo" / "_cachedClassInfo.xml", "<AllClasses/>\n"}},
        {"the preferences file", {home / "config" / "Vanquil 3.conf", "\n[Updates]\nAutoCheckEnable=0\n"}},
    };
    std::filesystem::create_directories(log.parent_path());
    std::filesystem::create_directories(home / "p" / "classinfo");
    std::ofstream(project) << "<?xml version=\"1.0\"?>\n<Project App=\"Vanquil\" Version=\"1.0\">\n"
                              "<Scripts><Script File=\"s.vqs\"/></Scripts></Project>\n";
    for (const auto& [what, input] : inputs) {
        SCOPED_TRACE(what);
        for (const auto& [other, file] : inputs)
            std::ofstream(file.first) << file.second;
        std::filesystem::remove(log);
        std::filesystem::create_symlink(input.first, log);
        start({"-p", project.string()});
        EXPECT_EQ(exitStatus(), 2);
        EXPECT_EQ(readFile(home / "stderr"), "The trace log '" + log.string() + "' and " + what + " '" +
                                                 input.first.string() + "' are the same file.\n");
        EXPECT_EQ(readFile(input.first), input.second);
    }
}

// A project whose one script fails, and a desktop file that may disable it.
const char* const failingProject = R"(<?xml version="1.0" encoding="utf-8"?>
<Project App="Vanquil" Version="1.0">
 <Options><Launch WaitForAgent="0" LaunchBrowser="0"/></Options>
 <Scripts><Script File="fails.vqs"/></Scripts>
</Project>
)";

class IdeProgramRun : public IdeProgram {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(home / "p");
        std::ofstream(home / "p" / "run.vqp") << failingProject;
        std::ofstream(home / "p" / "fails.vqs") << "verify(1 == 2, \"one\");\n";
    }
    // What the user does: File > Exit through the keyboard, as the X server delivers keys.
    static bool keys(const std::string& sequence)
    {
        const std::string command = "xdotool key " + sequence;
        return std::system(command.c_str()) == 0;
    }
    // The run has ended once the runner is back at the ready state; the window then takes File > Exit.
    // A message box the run opened (dismissBox) takes the first key.
    int closeAfterRun(const std::string& lastTrace, bool dismissBox = false)
    {
        EXPECT_TRUE(waitForTrace(lastTrace)) << traceLog();
        EXPECT_TRUE(waitForTrace("MainView::OnIdle first time")) << traceLog();
        int status = -1;
        // A key may come before the menu can take it: asked again until the program ends.
        for (int attempt = 0; attempt < 10 && status < 0; ++attempt) {
            if (dismissBox)
                keys("Return");
            keys("alt+f x");
            int raw = 0;
            if (waitForChild([&] { return waitpid(pid, &raw, WNOHANG) == pid; }, std::chrono::seconds(6))) {
                pid = -1;
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -2;
            }
        }
        return status;
    }
};

TEST_F(IdeProgramRun, AFailedRunMakesTheIdeExitWithFive)
{
    start({"-p", (home / "p" / "run.vqp").string(), "-r"}, "[Runner]\nShowResultsOnTestComplete=0\nBreakErrors=0\n");
    EXPECT_EQ(closeAfterRun("Setting Runner State=6"), 5) << readFile(home / "stderr");
    EXPECT_NE(traceLog().find("Loading project " + (home / "p" / "run.vqp").string()), std::string::npos);
}

TEST_F(IdeProgramRun, ARunWithEveryScriptDisabledExitsWithZero)
{
    std::ofstream(home / "p" / "run.vqw") << "[Info]\nSign=Vanquil project desktop file\nVersion=2\n"
                                             "[ProjectView/DisabledScripts]\n1=//fails.vqs\n";
    start({"-p", (home / "p" / "run.vqp").string(), "-r"}, "[Runner]\nBreakErrors=0\n");
    // The run tells in a box that it has nothing to run.
    EXPECT_EQ(closeAfterRun("UM: No scripts in the project to run.", true), 0) << readFile(home / "stderr");
}

// Regression: a SIGTERM (a session or a job runner that ends the IDE) left the application that the
// run had launched running under init. The IDE still ends at once, by the signal.
TEST_F(IdeProgramRun, ASignalEndsTheIdeAndTakesTheLaunchedApplicationAlong)
{
    std::ofstream(home / "p" / "app.vqp") << R"(<?xml version="1.0" encoding="utf-8"?>
<Project App="Vanquil" Version="1.0">
 <Options><Launch AppLoadType="execcommand" Param="sh -c &quot;echo $$ &gt;app.pid; exec sleep 300&quot;" CloseBrowser="1" WaitForAgent="0" LaunchBrowser="1"/></Options>
 <Scripts><Script File="waits.vqs"/></Scripts>
</Project>
)";
    std::ofstream(home / "p" / "waits.vqs") << "pause(300000);\n";
    start({"-p", (home / "p" / "app.vqp").string(), "-r"});
    long app = 0;
    ASSERT_TRUE(waitForChild([&] { return (std::ifstream(home / "p" / "app.pid") >> app) && app > 0; },
                             std::chrono::seconds(60)))
        << traceLog();
    kill(pid, SIGTERM);
    int raw = 0;
    ASSERT_TRUE(waitForChild([&] { return waitpid(pid, &raw, WNOHANG) == pid; }, std::chrono::seconds(60)));
    pid = -1;
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGTERM) << raw;
    EXPECT_TRUE(waitForChild([app] { return isGone(app); }, std::chrono::seconds(60)));
    if (!isGone(app))
        kill(static_cast<pid_t>(app), SIGKILL);
}

TEST_F(IdeProgramRun, AGivenProjectShowsInTheCaptionAndKeepsTheLastOneClosed)
{
    std::ofstream(home / "p" / "last.vqp") << failingProject;
    // Regression: a folder beside the project, both of one name, was refused instead of the project opened.
    std::filesystem::create_directory(home / "p" / "run");
    start({"-p", (home / "p" / "run").string()},
          "[Desktop]\nLastOpenProject=" + (home / "p" / "last.vqp").string() + "\n");
    ASSERT_TRUE(waitForTrace("Project already opened, do not load last open project.")) << traceLog();
    EXPECT_TRUE(waitForChild([] { return std::system("xdotool search --name '^run - Halvorn Vanquil 3$' > /dev/null") == 0; },
                             std::chrono::seconds(60)));
    EXPECT_EQ(traceLog().find("Loading last open project"), std::string::npos);
}

// Regression: with the C locale, as where no locale is set, a name outside ASCII was read byte by byte
// and its project was not found.
TEST_F(IdeProgramRun, AProjectNamedOutsideAsciiOpensInTheCLocale)
{
    std::filesystem::create_directory(home / "ü");
    std::filesystem::copy_file(home / "p" / "run.vqp", home / "ü" / "ä.vqp");
    locale = "LC_ALL=C";
    start({"-p", (home / "ü" / "ä.vqp").string()});
    EXPECT_TRUE(waitForTrace("File watcher: watching " + (home / "ü").string())) << traceLog();
    EXPECT_TRUE(waitForChild([] { return std::system("xdotool search --name '^ä - Halvorn Vanquil 3$' > /dev/null") == 0; },
                             std::chrono::seconds(60)));
}

namespace {

// A project opened from the command line whose desktop file restores a page from a folder of its own.
class IdeProgramWatch : public IdeProgram {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(home / "p" / "scripts");
        std::ofstream(home / "p" / "w.vqp") << projectText("a.vqs");
        std::ofstream(home / "p" / "scripts" / "a.vqs") << "var a = 1;\n";
        std::ofstream(home / "p" / "w.vqw") << "[Info]\nSign=Vanquil project desktop file\nVersion=2\n"
                                               "[OpenScripts/File0]\nFile=scripts/a.vqs\nCurrent=1\n";
        start({"-p", (home / "p" / "w.vqp").string()});
        ASSERT_TRUE(waitForTrace("MainView::OnIdle first time")) << traceLog();
        for (const std::filesystem::path& folder : {home / "p", home / "p" / "scripts"}) {
            ASSERT_TRUE(waitForTrace("File watcher: watching " + folder.string())) << traceLog();
        }
    }
    static std::string projectText(const std::string& script)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project App=\"Vanquil\" Version=\"1.0\">\n"
               " <Scripts><Script File=\"scripts/" + script + "\"/></Scripts>\n</Project>\n";
    }
};

} // namespace

// Regression: the project of the command line and the pages it restored open before the main loop
// runs, and their folders were never watched: no question came, and a later save wrote over the change.
TEST_F(IdeProgramWatch, AProjectFileChangedOutsideAfterStartUpIsAskedAbout)
{
    std::ofstream(home / "p" / "w.vqp") << projectText("b.vqs");
    EXPECT_TRUE(waitForTrace("Asking to reload project " + (home / "p" / "w.vqp").string())) << traceLog();
}

TEST_F(IdeProgramWatch, ARestoredPageChangedOutsideAfterStartUpIsAskedAbout)
{
    std::ofstream(home / "p" / "scripts" / "a.vqs") << "var a = 2;\n";
    EXPECT_TRUE(waitForTrace("Asking to reload script " + (home / "p" / "scripts" / "a.vqs").string()))
        << traceLog();
}
