#include "vqhelp.h"

#include "fake_desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* data = std::getenv("VANQUIL_DATA_DIR");
        savedData = data ? data : "";
        setenv("VANQUIL_DATA_DIR", (desktop.tmp / "data").c_str(), 1);
        std::filesystem::create_directories(help);
    }
    void TearDown() override { setenv("VANQUIL_DATA_DIR", savedData.c_str(), 1); }

    FakeDesktop desktop;
    std::filesystem::path help = desktop.tmp / "data" / "help";
    std::string savedData;
};

TEST_F(HelpTest, PageOfTheWordElseTheIndex)
{
    EXPECT_EQ(helpPageForWord(L"waitfor"), L"");
    std::ofstream(help / "index.html") << "index";
    std::ofstream(help / "waitfor.html") << "waitfor";
    std::ofstream(desktop.tmp / "data" / "secret.html") << "outside";
    EXPECT_EQ(helpPageForWord(L"waitfor"), (help / "waitfor.html").wstring());
    EXPECT_EQ(helpPageForWord(L"Array"), (help / "index.html").wstring());
    EXPECT_EQ(helpPageForWord(L""), (help / "index.html").wstring());
    // Words are names, never paths.
    EXPECT_EQ(helpPageForWord(L"../secret"), (help / "index.html").wstring());
    EXPECT_EQ(helpPageForWord(L"..\\secret"), (help / "index.html").wstring());
}

TEST_F(HelpTest, OpensThePageInTheDefaultBrowser)
{
    std::ofstream(help / "index.html") << "index";
    std::ofstream(help / "String.html") << "String";
    const std::filesystem::path out = desktop.tmp / "browser-args";
    const std::filesystem::path browser =
        desktop.script("browser", "PATH=/usr/bin:/bin; printf '%s\\n' \"$@\" > '" + out.string() + ".part'; mv '" + out.string() +
                                      ".part' '" + out.string() + "'\n");
    desktop.setHandler("b.desktop");
    desktop.desktopFile("b.desktop", "[Desktop Entry]\nExec=" + browser.string() + " %u\n");
    showWordHelp(L"String");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readFile(out), "file://" + (help / "String.html").string() + "\n");
}

} // namespace
