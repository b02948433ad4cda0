// The loader road: the project's application address goes to the loader page's agent. A stub
// default browser opens the loader page by starting vqsimapp on it, and the login form comes only
// once the system has named the application to load.

#include "simapp_project.h"

#include <sys/stat.h>

namespace {

using namespace simapptest;

const char* const loadedScript = "trace('loaded ' + externalCall('getAppURL'));\n"
                                 "LoginForm('Login')->FlexTextInput('userName')=>input('alice');\n"
                                 "LoginForm('Login')->FlexTextInput('password')=>input('wonderland');\n"
                                 "LoginForm('Login')->FlexButton('Login')=>click();\n"
                                 "verifyEqual(LoginForm('Login')->FlexLabel('status')=>text, 'Welcome, alice');\n";

void writeExecutable(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path) << text;
    chmod(path.c_str(), 0755);
}

TEST_F(SimappProject, LoaderPageLoadsTheApplicationTheProjectNames)
{
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::create_directories(dir / "share" / "applications");
    // The default browser as the desktop names it: the handler of http, and its entry's command.
    writeExecutable(dir / "bin" / "xdg-mime", "#!/bin/sh\necho stub-browser.desktop\n");
    std::ofstream(dir / "share" / "applications" / "stub-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Stub\nExec=" << (dir / "bin" / "browser").string() << " %u\n";
    writeExecutable(dir / "bin" / "browser",
                    "#!/bin/sh\nexec " VQSIMAPP_PATH " --app-id loader --loader-page \"$1\"\n");
    writeProjectLaunching("AppLoadType=\"useloader\" Param=\"login.swf\"", loadedScript);

    EXPECT_EQ(run("", "PATH=" + shellQuote((dir / "bin").string() + ":/usr/bin:/bin") +
                          " XDG_DATA_HOME=" + shellQuote((dir / "share").string())),
              0)
        << out();
    EXPECT_TRUE(printed("/bin/browser\" \"file://")) << out();
    EXPECT_TRUE(printed("/loader/sdk3.2/VanquilLoader.html\"\n")) << out();
    const std::string application = "file://" + (dir / "login.swf").string();
    EXPECT_TRUE(printed("Loading application " + application + "\n")) << out();
    EXPECT_TRUE(printed("s.vqs(1) loaded " + application + "\n")) << out();
    EXPECT_TRUE(printed("Verification passed")) << out();
    EXPECT_TRUE(launchedGone());
}

TEST(SimappLoader, RequestsBeforeTheApplicationIsLoadedAreRefused)
{
    BatchProject project;
    // Started on a loader page by hand: no one sends it an address.
    const std::string page = (project.dir / "loader.html").string();
    std::ofstream(page) << "<html></html>";
    project.writeProject(VQSIMAPP_PATH " --loader-page file://" + page,
                         "setErrorMode(OP_ACTION, EM_THROW_EXCEPTION);\nvar m = '';\n"
                         "try { FlexButton('Login')=>click(); } catch (e) { m = e.message; }\n"
                         "verifyEqual(m, 'Action failed: click, No application loaded: the loader waits for the "
                         "address of one');\n"
                         "verifyEqual(isPresent(FlexButton('Login')), false);\n");
    EXPECT_EQ(project.run(), 0) << project.out();
    std::string output;
    EXPECT_EQ(runAlone("--loader-page file:///nonexistent/loader.html", output), 1);
    EXPECT_EQ(output, "vqsimapp: cannot open the loader page file:///nonexistent/loader.html\n");
}

} // namespace
