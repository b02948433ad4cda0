// The breakpoint manager: ids, line shifts after edits, statement positions from the script's
// analysis, the stop test, renames and announcements, and the stop test on another thread.

#include "ide/vqbp.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"
#include "vqs/vqssourceprovider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using Omrel::VQS::vqsSourceProvider;

// Gives a test a fresh manager and records the file names it announces, in order. Script texts
// live in the global source provider, not in the manager, so their names are collected and
// discarded when the test ends. The helpers read back through the two forms of getBp: by index, to
// list a file's breakpoints, and by line, to look one up.
class BreakpointManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.setAnnouncer([this](const wxString& file) { announced.push_back(file); });
    }
    void TearDown() override
    {
        // The provider outlives the fixture, so a text left in it could still answer for its name
        // in a later test.
        for (const std::wstring& name : cached)
            vqsSourceProvider.discardFileContent(name);
    }

    // A script text in the source provider under a name of this test.
    wxString script(const std::wstring& text)
    {
        // The count grows with each script, so two scripts of one test differ, and the test's name
        // keeps tests apart: the first script of a test T is bp_test_0_T.vqs.
        const std::wstring name = L"bp_test_" + std::to_wstring(cached.size()) + L"_" +
                                  wxString(::testing::UnitTest::GetInstance()->current_test_info()->name()).ToStdWstring() +
                                  L".vqs";
        vqsSourceProvider.overrideFileContent(name, text);
        cached.push_back(name);
        return name;
    }

    // Walks the indexes from 0 up to the count and keeps the manager's order, so comparing the
    // result with an ascending vector also checks that the lines come back sorted.
    std::vector<int> lines(const wxString& file) const
    {
        std::vector<int> out;
        for (int i = 0; i < manager.getBpCount(file); ++i) {
            int line;
            bool enabled, valid;
            EXPECT_TRUE(manager.getBp(file, i, line, enabled, valid));
            out.push_back(line);
        }
        return out;
    }
    unsigned long idOn(const wxString& file, int line) const
    {
        bool enabled, valid;
        unsigned long id = 0;
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
        // void. A failed lookup is reported and the test goes on.
        EXPECT_TRUE(manager.getBp(file, line, enabled, valid, &id));
        return id;
    }
    // Asking this way does not compute the statement positions: until something else has done so,
    // the answer is true even for a blank line.
    bool validOn(const wxString& file, int line) const
    {
        bool enabled, valid = false;
        EXPECT_TRUE(manager.getBp(file, line, enabled, valid));
        return valid;
    }

    VqBreakpointManager manager;
    std::vector<wxString> announced;
    std::vector<std::wstring> cached;
};

TEST_F(BreakpointManagerTest, ADuplicateTakesNoIdAndTheNextGetsTheNext)
{
    ASSERT_TRUE(manager.addBp("a.vqs", 2));
    const unsigned long first = idOn("a.vqs", 2);
    EXPECT_FALSE(manager.addBp("a.vqs", 2));
    ASSERT_TRUE(manager.addBp("b.vqs", 2));
    EXPECT_EQ(idOn("b.vqs", 2), first + 1);
    EXPECT_EQ(lines("a.vqs"), std::vector<int>{2});
    // Adding is silent, whether it succeeds or is refused.
    EXPECT_TRUE(announced.empty());
}

TEST_F(BreakpointManagerTest, RemovingTheOnlyBreakpointRemovesTheFile)
{
    manager.addBp("a.vqs", 1);
    manager.addBp("A.vqs", 1);
    EXPECT_TRUE(manager.removeBp("a.vqs", 1));
    EXPECT_EQ(manager.getBpCount("a.vqs"), 0);
    int line;
    bool enabled, valid;
    EXPECT_FALSE(manager.getBp("a.vqs", 0, line, enabled, valid));
    // A removal returns whether there was something to remove, so the second one on the same line
    // answers false.
    EXPECT_FALSE(manager.removeBp("a.vqs", 1));
    // Another file by letter case.
    EXPECT_EQ(manager.getFiles(), std::vector<wxString>{"A.vqs"});
}

TEST_F(BreakpointManagerTest, ABlankLineIsValidUntilComputedAndTwoStatementsBothStop)
{
    const wxString file = script(L"var a = 1; var b = 2;\n\nvar c = 3;\n");
    manager.addBp(file, 0);
    manager.addBp(file, 1);
    EXPECT_TRUE(validOn(file, 1));
    EXPECT_TRUE(manager.isBreakpoint(file, 0));
    EXPECT_TRUE(manager.isBreakpoint(file, 11));
    EXPECT_FALSE(manager.isBreakpoint(file, 12));
    EXPECT_FALSE(manager.isBreakpoint(file, 23));
    EXPECT_TRUE(validOn(file, 0));
    EXPECT_FALSE(validOn(file, 1));
    EXPECT_EQ(announced, std::vector<wxString>{file});
}

TEST_F(BreakpointManagerTest, AnEmptyFirstLineHoldsNoStatement)
{
    const wxString file = script(L"\nvar a = 1;\r\nvar b = 2;\n");
    manager.addBp(file, 0);
    manager.addBp(file, 2);
    manager.calcPositions(file);
    EXPECT_FALSE(validOn(file, 0));
    EXPECT_TRUE(manager.isBreakpoint(file, 13));
    // The breakpoint on the empty line must not slide on to the next statement, which starts at 1
    // on the line below.
    EXPECT_FALSE(manager.isBreakpoint(file, 1));
}

TEST_F(BreakpointManagerTest, DisabledBreakpointsDoNotStopAndEnablingTwiceIsNoChange)
{
    const wxString file = script(L"var a = 1;\nvar b = 2;\n");
    manager.addBp(file, 1);
    EXPECT_TRUE(manager.isBreakpoint(file, 11));
    // The result tells whether the state changed, so disabling again below gives false. Neither
    // call announces.
    EXPECT_TRUE(manager.enableBp(file, 1, false));
    EXPECT_FALSE(manager.isBreakpoint(file, 11));
    EXPECT_FALSE(manager.enableBp(file, 1, false));
    EXPECT_TRUE(manager.enableBp(file, 1, true));
    EXPECT_TRUE(manager.isBreakpoint(file, 11));
    manager.disableAll();
    EXPECT_FALSE(manager.isBreakpoint(file, 11));
    manager.enableAll();
    EXPECT_TRUE(manager.isBreakpoint(file, 11));
    // Only the computation and the two "all" commands announced.
    EXPECT_EQ(announced, (std::vector<wxString>{file, file, file}));
}

TEST_F(BreakpointManagerTest, DeletingLinesThreeToSevenDropsTheDuplicateAndMovesTheRest)
{
    for (int line : {3, 5, 7, 9})
        manager.addBp("a.vqs", line);
    manager.enableBp("a.vqs", 3, false);
    const unsigned long id3 = idOn("a.vqs", 3), id9 = idOn("a.vqs", 9);
    EXPECT_TRUE(manager.removeLines("a.vqs", 3, 7));
    EXPECT_EQ(lines("a.vqs"), (std::vector<int>{3, 5}));
    bool enabled = true, valid;
    manager.getBp("a.vqs", 3, enabled, valid);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(idOn("a.vqs", 3), id3);
    EXPECT_EQ(idOn("a.vqs", 5), id9);
    EXPECT_EQ(announced, std::vector<wxString>{"a.vqs"});
    // Deleting below every breakpoint changes nothing and announces nothing.
    EXPECT_FALSE(manager.removeLines("a.vqs", 20, 30));
    EXPECT_EQ(announced.size(), 1u);
}

TEST_F(BreakpointManagerTest, InsertedLinesMoveOnlyBreakpointsBelowTheFromLine)
{
    manager.addBp("a.vqs", 4);
    // A line break typed in the middle of line 4: the editor passes line 4.
    EXPECT_FALSE(manager.addLines("a.vqs", 4, 5));
    EXPECT_TRUE(announced.empty());
    // Typed at the start of line 4: the editor passes the line above.
    EXPECT_TRUE(manager.addLines("a.vqs", 3, 5));
    EXPECT_EQ(lines("a.vqs"), std::vector<int>{6});
    EXPECT_EQ(announced, std::vector<wxString>{"a.vqs"});
}

// A breakpoint strictly inside the deleted range is dropped, not moved to its first line. When it
// was the last one of its file, the file leaves the list as well.
TEST_F(BreakpointManagerTest, AnEmptiedSetIsRemovedByADeletion)
{
    manager.addBp("a.vqs", 5);
    EXPECT_TRUE(manager.removeLines("a.vqs", 2, 8));
    EXPECT_TRUE(manager.getFiles().empty());
}

// An edit taken back puts back what it did to the breakpoints, ids and the file's place in the list too.
TEST_F(BreakpointManagerTest, SavedBreakpointsComeBackWithTheirStatesIdsAndTheFilesPlace)
{
    for (int line : {2, 4})
        manager.addBp("a.vqs", line);
    manager.enableBp("a.vqs", 2, false);
    manager.addBp("b.vqs", 1);
    const unsigned long id2 = idOn("a.vqs", 2), id4 = idOn("a.vqs", 4);
    const VqBreakpointsSaved saved = manager.saveBreakpoints("a.vqs");
    const VqBreakpointsSaved none = manager.saveBreakpoints("c.vqs");
    manager.removeLines("a.vqs", 1, 9);
    manager.addBp("c.vqs", 3);
    ASSERT_EQ(manager.getFiles(), (std::vector<wxString>{"b.vqs", "c.vqs"}));
    // The deletion has announced a.vqs already; cleared, the list shows just what the two restores
    // announce.
    announced.clear();

    manager.restoreBreakpoints("a.vqs", saved);
    manager.restoreBreakpoints("c.vqs", none);
    // a.vqs was added before b.vqs and returns to the front. Adding its breakpoints anew would
    // have put it at the end and given them new ids.
    EXPECT_EQ(manager.getFiles(), (std::vector<wxString>{"a.vqs", "b.vqs"}));
    EXPECT_EQ(lines("a.vqs"), (std::vector<int>{2, 4}));
    EXPECT_EQ(idOn("a.vqs", 2), id2);
    EXPECT_EQ(idOn("a.vqs", 4), id4);
    bool enabled = true, valid;
    manager.getBp("a.vqs", 2, enabled, valid);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(announced, (std::vector<wxString>{"a.vqs", "c.vqs"}));
}

TEST_F(BreakpointManagerTest, MoveOntoAnOccupiedLineRemovesTheMovedOne)
{
    manager.addBp("a.vqs", 1);
    manager.addBp("a.vqs", 4);
    EXPECT_TRUE(manager.moveBp("a.vqs", 1, 8));
    EXPECT_EQ(lines("a.vqs"), (std::vector<int>{4, 8}));
    EXPECT_TRUE(manager.moveBp("a.vqs", 8, 4));
    EXPECT_EQ(lines("a.vqs"), std::vector<int>{4});
    EXPECT_FALSE(manager.moveBp("a.vqs", 9, 10));
}

// removeAll announces once, with an empty name for all files, even if there was nothing to remove.
// enableAll announces file by file in the order they were added, b.vqs before a.vqs, although both
// were enabled already.
TEST_F(BreakpointManagerTest, RemoveAllAnnouncesAllFilesAndClearAnnouncesNothing)
{
    manager.removeAll();
    EXPECT_EQ(announced, std::vector<wxString>{wxString()});
    manager.addBp("b.vqs", 1);
    manager.addBp("a.vqs", 1);
    manager.enableAll();
    EXPECT_EQ(announced, (std::vector<wxString>{wxString(), "b.vqs", "a.vqs"}));
    manager.clear();
    EXPECT_EQ(announced.size(), 3u);
    EXPECT_TRUE(manager.getFiles().empty());
}

// The announcer calls back into the manager, as a listener redrawing its markers might. If the
// manager still held a non-recursive lock while announcing, this call would never return. The
// initial -1 tells an announcer that was not called from one that counted nothing.
TEST_F(BreakpointManagerTest, AnnouncementsComeAfterTheLockIsReleased)
{
    int counted = -1;
    manager.setAnnouncer([&](const wxString& file) { counted = manager.getBpCount(file); });
    manager.addBp("a.vqs", 5);
    manager.addLines("a.vqs", 1, 2);
    EXPECT_EQ(counted, 1);
}

TEST_F(BreakpointManagerTest, StatementsOfAnIncludedFileDoNotValidateALine)
{
    TempDir dir;
    // The included file's statement starts at offset 4, inside line 0 of the including script.
    std::ofstream(dir.path / "inc.vqs") << "\n\n\n\nvar x = 1;\n";
    const std::wstring main = (dir.path / "main.vqs").wstring();
    std::ofstream(dir.path / "main.vqs") << "// including\ninclude \"inc.vqs\";\nvar y = 2;\n";
    manager.addBp(main, 0);
    manager.addBp(main, 2);
    manager.calcPositions(main);
    EXPECT_FALSE(validOn(main, 0));
    EXPECT_FALSE(manager.isBreakpoint(main, 4));
    EXPECT_TRUE(validOn(main, 2));
    // These two names did not go through script(), so TearDown does not know them.
    vqsSourceProvider.discardFileContent(main);
    vqsSourceProvider.discardFileContent((dir.path / "inc.vqs").wstring());
}

TEST_F(BreakpointManagerTest, ASyntaxErrorKeepsTheStatementsBeforeIt)
{
    const wxString file = script(L"var a = 1;\nvar b = ;\nvar c = 3;\n");
    manager.addBp(file, 0);
    EXPECT_TRUE(manager.isBreakpoint(file, 0));
}

TEST_F(BreakpointManagerTest, BreakpointsFollowARenamedScript)
{
    manager.addBp("new0001.vqs", 2);
    manager.addBp("new0001.vqs", 4);
    const unsigned long id4 = idOn("new0001.vqs", 4);
    EXPECT_TRUE(manager.renameFile("new0001.vqs", "/tmp/saved.vqs"));
    EXPECT_EQ(lines("/tmp/saved.vqs"), (std::vector<int>{2, 4}));
    EXPECT_EQ(manager.getBpCount("new0001.vqs"), 0);
    EXPECT_EQ(announced, (std::vector<wxString>{"new0001.vqs", "/tmp/saved.vqs"}));
    // Onto a name that has breakpoints: a line already taken keeps its own.
    manager.addBp("/tmp/other.vqs", 4);
    const unsigned long kept = idOn("/tmp/other.vqs", 4);
    EXPECT_TRUE(manager.renameFile("/tmp/saved.vqs", "/tmp/other.vqs"));
    EXPECT_EQ(lines("/tmp/other.vqs"), (std::vector<int>{2, 4}));
    EXPECT_EQ(idOn("/tmp/other.vqs", 4), kept);
    EXPECT_NE(kept, id4);
    EXPECT_EQ(manager.getFiles(), std::vector<wxString>{"/tmp/other.vqs"});
    EXPECT_FALSE(manager.renameFile("missing.vqs", "x.vqs"));
}

TEST_F(BreakpointManagerTest, TheScriptThreadsStopTestRunsWhileTheEditorShiftsBreakpoints)
{
    std::wstring text;
    for (int i = 0; i < 5000; ++i)
        text += L"var v" + std::to_wstring(i) + L" = " + std::to_wstring(i) + L";\n";
    const wxString file = script(text);
    // Start offset of each line, which is also where its statement starts. The last line break
    // adds one entry for the end of the text, which the loop below does not use.
    std::vector<int> lineStarts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == L'\n')
            lineStarts.push_back(static_cast<int>(i + 1));
    for (int line = 0; line < 5000; line += 50)
        manager.addBp(file, line);
    // Both threads announce, as the frame's posting entry point allows.
    std::atomic<int> announcements{0};
    manager.setAnnouncer([&announcements](const wxString&) { ++announcements; });
    std::atomic<bool> done{false};
    std::atomic<int> tests{0};
    std::thread scriptThread([&] {
        for (int i = 0; !done; i = (i + 1) % 5000) {
            (void)manager.isBreakpoint(file, lineStarts[i]);
            ++tests;
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; round < 200 && std::chrono::steady_clock::now() < deadline; ++round) {
        manager.addBp(file, 2 * round + 1);
        manager.enableBp(file, 50, round % 2 == 0);
        manager.addLines(file, 10, 12);
        manager.removeLines(file, 10, 12);
        manager.removeBp(file, 2 * round + 1);
        manager.invalidatePositions(file);
    }
    // The script thread got through at least some tests meanwhile, however slow the machine.
    waitUntil([&] { return tests >= 10; }, std::chrono::seconds(60));
    done = true;
    scriptThread.join();
    EXPECT_GE(tests.load(), 10);
    EXPECT_GT(announcements.load(), 0);
    EXPECT_EQ(manager.getBpCount(file), 100);
    EXPECT_TRUE(manager.isBreakpoint(file, lineStarts[100]));
    EXPECT_FALSE(manager.isBreakpoint(file, lineStarts[101]));
}

// Whether the thread of this process waits in the system's lock call.
bool waitsOnALock(pid_t thread)
{
    // Linux gives the number of the system call a blocked thread is in as the first word of this
    // file. For a running thread the word is "running", which does not read as a number, so the
    // answer is false, as it is when the file cannot be opened.
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long call = -1;
    return in >> call && call == SYS_futex;
}

TEST_F(BreakpointManagerTest, TheStopTestAnswersWhileAnotherThreadAnalysesTheScript)
{
    // A long script whose next analysis is held in its read: this thread holds the script reader's
    // lock, and knows the analysis is there once its thread waits on a lock.
    std::wstring text;
    for (int i = 0; i < 50000; ++i)
        text += L"var v" + std::to_wstring(i) + L" = " + std::to_wstring(i) + L";\n";
    // The first line, "var v0 = 0;", is 11 characters long with its line break at 11, so this is
    // 12.
    const int secondLine = static_cast<int>(text.find(L'\n')) + 1;
    TempDir dir;
    const std::string path = (dir.path / "long.vqs").string();
    // The same text goes to disk because the analysis has to read it from there once the override
    // is discarded. Binary mode keeps the line breaks as they are.
    std::ofstream(path, std::ios::binary) << wxString(text).utf8_string();
    const wxString file = wxString::FromUTF8(path);
    vqsSourceProvider.overrideFileContent(file.ToStdWstring(), text);
    manager.addBp(file, 1);
    // Builds the table the stop test is to answer from later. Without it there would be nothing to
    // fall back on while the new analysis is held.
    ASSERT_TRUE(manager.isBreakpoint(file, secondLine));
    vqsSourceProvider.discardFileContent(file.ToStdWstring());

    std::unique_lock reading(vqsSourceProvider.criticalSection());
    std::atomic<pid_t> editor{0};
    std::thread editorThread([&] {
        editor = gettid();
        manager.calcPositions(file);
    });
    // Only stored here and checked after the join, since a fatal failure at this point would leave
    // the thread unjoined.
    const bool held = waitUntil([&] { return editor != 0 && waitsOnALock(editor); });
    // The analysis is now held in its read: the stop test answers from the table it has.
    auto answer = std::async(std::launch::async, [&] {
        return std::make_pair(manager.isBreakpoint(file, secondLine), manager.isBreakpoint(file, 0));
    });
    const bool answeredMeanwhile = answer.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    // Must come before the join: the editor thread is waiting for this very lock.
    reading.unlock();
    editorThread.join();
    EXPECT_TRUE(held);
    EXPECT_TRUE(answeredMeanwhile);
    EXPECT_EQ(answer.get(), std::make_pair(true, false));
    EXPECT_TRUE(manager.isBreakpoint(file, secondLine));
    vqsSourceProvider.discardFileContent(file.ToStdWstring());
}

} // namespace
