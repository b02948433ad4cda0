/*
 * Checks that the default browser is found by asking xdg-mime for the handler's id, reading the
 * Exec line of that desktop file and locating the program it names. Each lookup test first builds
 * a FakeDesktop, then calls browserFindDefault. The remaining tests call the Exec splitter and the
 * desktop file reader directly.
 */
#include "vqbrowser.h"
#include "vqdesktopentry.h"

#include "fake_desktop.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowserFindDefault, QuotedProgramOfTheHandlersExecLine)
{
    FakeDesktop desktop;
    const std::filesystem::path browser = desktop.script("my browser", "exit 0\n");
    desktop.setHandler("web.desktop");
    // The action group's Exec comes first and must be passed over: the one under [Desktop Entry]
    // counts.
    desktop.desktopFile("web.desktop", "[Desktop Action new]\nExec=/wrong %u\n[Desktop Entry]\nName=Web\n"
                                       "Exec=\"" + browser.string() + "\" --new-window %u\n");
    EXPECT_EQ(browserFindDefault(false), L"\"" + browser.wstring() + L"\"");
    EXPECT_EQ(defaultBrowserPath(), browser.wstring());
}

TEST(BrowserFindDefault, BareProgramNameIsSearchedInPath)
{
    FakeDesktop desktop;
    const std::filesystem::path browser = desktop.script("webby", "exit 0\n");
    desktop.setHandler("webby.desktop");
    desktop.desktopFile("webby.desktop", "[Desktop Entry]\nExec = webby %U\n");
    EXPECT_EQ(browserFindDefault(true), L"\"" + browser.wstring() + L"\"");
}

TEST(BrowserFindDefault, EmptyWhenThereIsNoHandler)
{
    FakeDesktop desktop;
    // No xdg-mime at all.
    EXPECT_EQ(browserFindDefault(false), L"");
    // xdg-mime knows no handler.
    desktop.setHandler("");
    EXPECT_EQ(browserFindDefault(false), L"");
    // A handler whose desktop file is missing, or names a program that is nowhere.
    desktop.setHandler("gone.desktop");
    EXPECT_EQ(browserFindDefault(false), L"");
    desktop.setHandler("ghost.desktop");
    desktop.desktopFile("ghost.desktop", "[Desktop Entry]\nExec=no-such-browser %u\n");
    EXPECT_EQ(browserFindDefault(false), L"");
    // A failing xdg-mime.
    desktop.script("xdg-mime", "echo web.desktop; exit 1\n");
    // This entry names a real program, so only the exit status of 1 can make the result empty.
    desktop.desktopFile("web.desktop", "[Desktop Entry]\nExec=/bin/true\n");
    EXPECT_EQ(browserFindDefault(false), L"");
}

TEST(BrowserFindDefault, HandlerIdCannotLeaveTheApplicationsFolder)
{
    FakeDesktop desktop;
    // The file exists and names a real program, so a lookup that followed the .. would return it.
    std::ofstream(desktop.tmp / "share" / "evil.desktop") << "[Desktop Entry]\nExec=/bin/true\n";
    desktop.setHandler("../evil.desktop");
    EXPECT_EQ(browserFindDefault(false), L"");
}

struct ExecCase {
    const char* exec;
    std::vector<std::string> args;
};

TEST(DesktopExec, SplitsQuotedArguments)
{
    // A quoted empty argument is kept as one empty string, while an empty line gives no arguments.
    const ExecCase cases[] = {
        {"firefox %u", {"firefox", "%u"}},
        {"  a   b  ", {"a", "b"}},
        {"\"/opt/my app/run\" --x", {"/opt/my app/run", "--x"}},
        {"\"say \\\"hi\\\" \\$HOME \\\\ \\`x\\`\"", {"say \"hi\" $HOME \\ `x`"}},
        {"\"\"", {""}},
        {"", {}},
    };
    for (const ExecCase& c : cases)
        EXPECT_EQ(splitDesktopExec(c.exec), c.args) << c.exec;
}

TEST(DesktopExec, ValueEscapesAreUndone)
{
    TempDir tmp;
    const std::filesystem::path file = tmp / "a.desktop";
    // Executable begins with the same letters as Exec and must not match it. In the value \s
    // becomes a blank and a doubled backslash a single one.
    std::ofstream(file) << "[Desktop Entry]\nExecutable=no\nExec=/opt/a\\sb\\\\c %u\n";
    std::string exec;
    ASSERT_TRUE(readDesktopExec(file.string(), exec));
    EXPECT_EQ(exec, "/opt/a b\\c %u");
    EXPECT_FALSE(readDesktopExec((tmp / "none.desktop").string(), exec));
}

} // namespace
