/*
 * Checks which help page and anchor a word leads to, and that the page reaches the default
 * browser. Each test has its own FakeDesktop and a data folder inside its temporary directory,
 * which VANQUIL_DATA_DIR names while the test runs. Tests write just the pages they need, so the
 * files present decide the answers. The browser is a shell script that records its arguments in a
 * file for the test to read.
 */
#include "vqhelp.h"

#include "fake_desktop.h"
#include "support/event_loop.h"

#include "vqs/vqsrti.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

class HelpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The suite can be set up more than once in a process, for example when tests are
        // repeated, but the classes are registered only once.
        static std::once_flag once;
        std::call_once(once, [] { Omrel::VQS::vqsRegisterAllClasses(); });
    }

    void SetUp() override
    {
        const char* data = std::getenv("VANQUIL_DATA_DIR");
        savedData = data ? data : "";
        setenv("VANQUIL_DATA_DIR", (desktop.tmp / "data").c_str(), 1);
        // Makes the parent folders too; page() relies on them, since a file stream creates no
        // folders.
        std::filesystem::create_directories(help / "reference");
    }

    void page(const std::string& name) { std::ofstream(help / name) << name; }
    HelpEntry at(const std::string& name, const std::wstring& anchor = L"")
    {
        return {(help / name).wstring(), anchor};
    }
    void TearDown() override { setenv("VANQUIL_DATA_DIR", savedData.c_str(), 1); }

    // Has to be declared before help, whose initializer uses its temporary directory.
    FakeDesktop desktop;
    std::filesystem::path help = desktop.tmp / "data" / "help";
    std::string savedData;
};

TEST_F(HelpTest, EntryOfTheWordElseTheContents)
{
    // With no page written yet, not even the contents can be offered, so the entry is empty.
    EXPECT_EQ(helpEntryForWord(L"waitfor"), HelpEntry());
    for (const char* name : {"Contents.html", "language.html", "reference/Global.html", "reference/Date.html",
                             "reference/Index.html"})
        page(name);
    // Lies one level above the help folder, just where "../secret" would lead if a word were
    // joined into a path.
    std::ofstream(desktop.tmp / "data" / "secret.html") << "outside";
    const std::vector<std::pair<std::wstring, HelpEntry>> cases = {
        {L"waitfor", at("language.html", L"waitfor")},              // a keyword
        {L"verifyEqual", at("reference/Global.html", L"verifyEqual")}, // a global function
        {L"KEY_TAB", at("reference/Global.html", L"KEY_TAB")},         // a global constant
        {L"Date", at("reference/Date.html")},                          // a class, also a function's name
        {L"getUTCDay", at("reference/Date.html", L"getUTCDay")},       // the method of one class
        {L"toString", at("reference/Index.html", L"toString")},        // a method of several classes
        {L"Array", at("Contents.html")},                               // its page is missing
        {L"noSuchWord", at("Contents.html")},
        {L"", at("Contents.html")},
        // Words are names, never paths.
        {L"../secret", at("Contents.html")},
        {L"..\\secret", at("Contents.html")},
    };
    for (const auto& [word, entry] : cases)
        EXPECT_EQ(helpEntryForWord(word), entry) << word;
}

TEST_F(HelpTest, OpensTheEntryInTheDefaultBrowser)
{
    page("Contents.html");
    page("reference/Index.html");
    const std::filesystem::path out = desktop.tmp / "browser-args";
    // The script sets its own PATH because FakeDesktop's holds only the fake programs, and mv
    // would not be found. Writing to a ".part" file and renaming it means that the awaited file is
    // complete once it exists.
    const std::filesystem::path browser =
        desktop.script("browser", "PATH=/usr/bin:/bin; printf '%s\\n' \"$@\" > '" + out.string() + ".part'; mv '" +
                                      out.string() + ".part' '" + out.string() + "'\n");
    desktop.setHandler("b.desktop");
    desktop.desktopFile("b.desktop", "[Desktop Entry]\nExec=" + browser.string() + " %u\n");
    // The address the browser was given for the word.
    const auto opened = [&](const std::wstring& word) {
        // Otherwise the wait would end at once on the previous word's file.
        std::filesystem::remove(out);
        showWordHelp(word);
        waitUntil([&] { return std::filesystem::exists(out); }, testPatience, std::chrono::milliseconds(10));
        return readFile(out);
    };
    // The script prints one line per argument, so this also shows that the browser was given
    // exactly one.
    EXPECT_EQ(opened(L"concat"), "file://" + (help / "reference" / "Index.html").string() + "#concat\n");
    EXPECT_EQ(opened(L"noSuchWord"), "file://" + (help / "Contents.html").string() + "\n");
}

} // namespace
