// The preferences file as a file: read once, within its bound, and written back only where that
// harms nothing the program reads; the system-wide file only read.

#include "ide/knowninputs.h"
#include "ide/preferencesconfig.h"
#include "ide/vqconfig.h"
#include "support/preferences_file.h"
#include "support/temp_dir.h"
#include "vqs/vqsrunreport.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Takes the errors the program says, as the runner would show them.
class SaidErrors : public Omrel::VQS::VqsRunReporter {
public:
    SaidErrors() { Omrel::VQS::setVqsRunReporter(this); }
    ~SaidErrors() override { Omrel::VQS::setVqsRunReporter(nullptr); }
    void registerError(const std::wstring&) override {}
    void writeAction(const std::wstring&) override {}
    void writeUserMessage(Omrel::VQS::VqsMessageType, const std::wstring& text,
                          const Omrel::VQS::VqsLexerPosUnmanaged*) override
    {
        said.push_back(text);
    }
    void statementHook() override {}

    std::vector<std::wstring> said;
};

class PreferencesFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", home.path.c_str(), 1);
        // A folder of its own for each test: what is said of a file is said once a process.
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        fs::create_directories(home / "config");
    }
    void TearDown() override
    {
        setenv("HOME", oldHome.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }

    TempDir home;
    std::string oldHome;
};

// How often the file was opened while the work ran. Its closes are watched too: the system merges an
// event with the one before it when the two are alike.
int opensDuring(const fs::path& file, const std::function<void()>& work)
{
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watcher < 0 || inotify_add_watch(watcher, file.c_str(), IN_OPEN | IN_CLOSE) < 0)
        return -1;
    work();
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(watcher, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
            at += sizeof(inotify_event) + event->len;
        }
    close(watcher);
    return opens;
}

} // namespace

// Regression: the file was checked, then opened again by the toolkit, which waits for ever on a FIFO
// put there in between. What was read is what is used.
TEST_F(PreferencesFile, ALoadOpensTheFileOnce)
{
    writePreferencesFile("[Runner]\nBreakErrors=0\n");
    Preferences p;
    EditorPreferences e;
    EXPECT_EQ(opensDuring(preferencesFile(), [&] { loadPreferences(p, e); }), 1);
    EXPECT_FALSE(p.breakErrors);
    wxString host;
    EXPECT_EQ(opensDuring(preferencesFile(), [&] { host = readUpdateHost(); }), 1);
}

// The system-wide file gives what the user's file lacks; a save writes the user's file only, without
// what came from the system's.
TEST_F(PreferencesFile, TheSystemFileIsReadUnderTheUsersAndNeverCopiedIntoIt)
{
    setenv("VANQUIL_TEST_SYSTEM", "from the system", 1);
    const std::string system = "[Runner]\nBreakErrors=1\nCustomLaunch=$VANQUIL_TEST_SYSTEM\n[Editor]\nTabSize=8\n"
                               "[Desktop/Messages]\nFilter=Errors\n";
    const fs::path user = home / "config" / "user.conf";
    {
        VqPreferencesConfig config("[Runner]\nBreakErrors=0\n# kept\n", user.string(), &system);
        EXPECT_EQ(readFlag(config, L"Runner/BreakErrors", true), false);
        EXPECT_EQ(readText(config, L"Runner/CustomLaunch", L""), L"from the system");
        EXPECT_EQ(readInt(config, L"Editor/TabSize", 4), 8);
        EXPECT_TRUE(config.HasEntry(L"/Desktop/Messages/Filter"));
        config.SetPath(L"/Editor");
        EXPECT_EQ(readInt(config, L"TabSize", 4), 8);
        config.SetPath(L"/");
        writeText(config, L"Editor/FontName", L"Mono");
    }
    EXPECT_EQ(readFile(user), "[Runner]\nBreakErrors=0\n[Editor]\nFontName=Mono\n# kept\n");
}

// Regression: a user's file that exists but could not be read was written over with the defaults at
// the next save. Such a file is said once and left as it is.
TEST_F(PreferencesFile, AFileThatCannotBeReadIsNeverWrittenOver)
{
    SaidErrors errors;
    // A link to itself: the system refuses to open it, for root too.
    fs::create_symlink(preferencesFile().filename(), preferencesFile());
    Preferences p;
    EditorPreferences e;
    loadPreferences(p, e);
    EXPECT_TRUE(p.breakErrors);
    EXPECT_FALSE(savePreferences(p, e));
    EXPECT_FALSE(saveUpdateOptions(p));
    EXPECT_EQ(fs::read_symlink(preferencesFile()), preferencesFile().filename());
    ASSERT_EQ(errors.said.size(), 1u);
    EXPECT_EQ(errors.said[0], L"The preferences file '" + preferencesFile().wstring() +
                                  L"' is not used: Too many levels of symbolic links");
}

// Settings kept elsewhere through a link, as in a folder of dotfiles, are written there and the link
// stays; a link that leads to no file yet makes it.
TEST_F(PreferencesFile, ALinkToAFileOfTheUsersIsWrittenThrough)
{
    fs::create_directories(home / "dotfiles");
    for (const char* kept : {"vanquil.conf", "missing.conf"}) {
        SCOPED_TRACE(kept);
        const fs::path target = home / "dotfiles" / kept;
        if (std::string(kept) == "vanquil.conf")
            std::ofstream(target) << "[Runner]\nBreakErrors=0\n";
        fs::remove(preferencesFile());
        fs::create_symlink(target, preferencesFile());
        Preferences p;
        EditorPreferences e;
        loadPreferences(p, e);
        p.customLaunch = L"run-app";
        EXPECT_TRUE(savePreferences(p, e));
        EXPECT_TRUE(fs::is_symlink(preferencesFile()));
        EXPECT_NE(readFile(target).find("CustomLaunch=run-app"), std::string::npos);
    }
}

// A link to a file the program reads, here a project, is not written through: the project keeps its
// bytes and the user is told once.
TEST_F(PreferencesFile, ALinkToAFileTheProgramReadsIsNotWrittenThrough)
{
    SaidErrors errors;
    const fs::path project = home / "p.vqp";
    std::ofstream(project) << "<Project/>\n";
    addKnownInputs({{wxS("the project file"), wxString(project.string())}});
    fs::create_symlink(project, preferencesFile());
    Preferences p;
    EditorPreferences e;
    loadPreferences(p, e);
    EXPECT_FALSE(savePreferences(p, e));
    wxString uid;
    getUid(uid);
    EXPECT_EQ(readFile(project), "<Project/>\n");
    EXPECT_TRUE(fs::is_symlink(preferencesFile()));
    const std::wstring said = L"The preferences are not saved: the preferences file '" +
                              preferencesFile().wstring() + L"' and the project file '" + project.wstring() +
                              L"' are the same file.";
    EXPECT_EQ(errors.said, std::vector<std::wstring>{said});
}
