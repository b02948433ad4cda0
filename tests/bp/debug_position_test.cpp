// The execution position's hand-off from the script thread to the main thread, and the
// once-per-line breakpoint test made with it, also while the main thread edits breakpoints.

#include "ide/vqbp.h"
#include "ide/vqdebugposition.h"
#include "support/event_loop.h"
#include "vqs/vqssourceprovider.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Omrel::VQS::vqsSourceProvider;

// An event type of its own, so the handler below is called for position notices and for nothing
// else.
wxDEFINE_EVENT(TEST_DEBUG_EVT, wxThreadEvent);

// The main thread's side: counts the notices it handles and reads the position at each.
class MainThread : public wxEvtHandler {
public:
    // The handler is bound before the notifier is set, so no notice can arrive without one. The
    // notifier runs on the thread that stores a position. QueueEvent may be called from there and
    // takes ownership of the event; the handler itself runs later, when the pending events are
    // processed.
    explicit MainThread(VqDebugPosition& position) : position(position)
    {
        Bind(TEST_DEBUG_EVT, [this](wxThreadEvent&) {
            ++handled;
            // The lambda captures this, not the constructor's parameter of the same name, hence
            // this->position. Calling get is what marks the position as read, so that the next
            // change notifies again.
            this->position.get(file, line, offset);
        });
        position.setNotify([this] { QueueEvent(new wxThreadEvent(TEST_DEBUG_EVT)); });
    }
    // The notifier holds a pointer to this object and has to go before it does. The position is
    // only referenced, so it must outlive the handler.
    ~MainThread() override { position.setNotify(nullptr); }

    // Through the application, which, unlike a handler, takes an empty queue in its stride.
    static void handleNotices() { wxAppConsole::GetInstance()->ProcessPendingEvents(); }

    VqDebugPosition& position;
    int handled = 0;
    wxString file;
    int line = -1;
    int offset = -1;
};

// While a notice is unread, further changes only replace the stored position. The last of the 1000
// is i = 999: 999 % 3 = 0 gives s0.vqs, with offset 9990.
TEST(DebugPosition, ManyPositionsWhileTheMainThreadIsBusyLeaveOneNoticeShowingTheLatest)
{
    VqDebugPosition position;
    MainThread main(position);
    std::thread script([&] {
        for (int i = 0; i < 1000; ++i)
            position.set(wxString::Format("s%d.vqs", i % 3), i, i * 10);
    });
    // Joined before any event is handled, so all 1000 changes fall into the time the main thread
    // is busy.
    script.join();
    main.handleNotices();
    EXPECT_EQ(main.handled, 1);
    EXPECT_EQ(main.file, "s0.vqs");
    EXPECT_EQ(main.line, 999);
    EXPECT_EQ(main.offset, 9990);

    // Read: the next change notifies again, the same position does not.
    position.set("s0.vqs", 999, 9990);
    main.handleNotices();
    EXPECT_EQ(main.handled, 1);
    position.set("s0.vqs", 1000, 10000);
    // The second change comes before the first is read, so both share one notice and it shows
    // s1.vqs.
    position.set("s1.vqs", 1000, 10000);
    main.handleNotices();
    EXPECT_EQ(main.handled, 2);
    EXPECT_EQ(main.file, "s1.vqs");
}

TEST(DebugPosition, PeekShowsTheLatestWithoutTakingItAsRead)
{
    VqDebugPosition position;
    MainThread main(position);
    wxString file;
    int offset = -1;
    EXPECT_FALSE(position.peek(file, offset));
    position.set("a.vqs", 2, 17);
    ASSERT_TRUE(position.peek(file, offset));
    EXPECT_EQ(file, "a.vqs");
    EXPECT_EQ(offset, 17);
    position.set("a.vqs", 3, 30);
    main.handleNotices();
    EXPECT_EQ(main.handled, 1);
    EXPECT_EQ(main.offset, 30);
}

class ReachStatementTest : public ::testing::Test {
protected:
    void TearDown() override { vqsSourceProvider.discardFileContent(file.ToStdWstring()); }

    // Statement starts of the script below.
    static constexpr int firstOfLine0 = 0, secondOfLine0 = 11, loopBody = 37, line2 = 50;

    wxString script()
    {
        vqsSourceProvider.overrideFileContent(file.ToStdWstring(),
                                              L"var a = 1; var b = 2;\nwhile (true) { a = a + 1; }\nb = 3;\n");
        return file;
    }

    // Feeds the statements in order and counts the breaks. The last line reached is kept in the
    // position, so a second call goes on where the first ended.
    int breaksOver(const std::vector<std::pair<int, int>>& statements)
    {
        int breaks = 0;
        for (const auto& [line, offset] : statements)
            breaks += position.reachStatement(file, line, offset, manager) ? 1 : 0;
        return breaks;
    }

    wxString file = "debug_position_reach.vqs";
    VqBreakpointManager manager;
    VqDebugPosition position;
};

TEST_F(ReachStatementTest, ALineIsTestedOnceWhenEnteredWhateverRunsOnIt)
{
    script();
    manager.addBp(file, 0);
    manager.addBp(file, 1);
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> statements;
        int breaks;
    };
    const Case cases[] = {
        {"two statements on a breakpoint line", {{0, firstOfLine0}, {0, secondOfLine0}}, 1},
        {"a loop on one line", {{1, 22}, {1, loopBody}, {1, 22}, {1, loopBody}, {1, 22}}, 1},
        {"entered from another line each time", {{1, loopBody}, {2, line2}, {1, loopBody}}, 2},
        {"a line without a breakpoint", {{2, line2}, {2, line2}}, 0},
    };
    for (const Case& c : cases) {
        position.forgetLastExec();
        EXPECT_EQ(breaksOver(c.statements), c.breaks) << c.name;
    }
}

TEST_F(ReachStatementTest, TheNextRunStoppingOnTheLastRunsLineBreaksOnlyOnceItWasForgotten)
{
    script();
    manager.addBp(file, 0);
    EXPECT_EQ(breaksOver({{0, firstOfLine0}}), 1);
    EXPECT_EQ(breaksOver({{0, firstOfLine0}}), 0);
    position.forgetLastExec();
    EXPECT_EQ(breaksOver({{0, firstOfLine0}}), 1);
}

TEST_F(ReachStatementTest, ADisabledBreakpointDoesNotBreakButTheLineStillCounts)
{
    script();
    manager.addBp(file, 0);
    manager.enableBp(file, 0, false);
    EXPECT_EQ(breaksOver({{0, firstOfLine0}}), 0);
    manager.enableBp(file, 0, true);
    EXPECT_EQ(breaksOver({{0, secondOfLine0}}), 0);
    EXPECT_EQ(breaksOver({{2, line2}, {0, firstOfLine0}}), 1);
}

TEST_F(ReachStatementTest, TheScriptThreadsStatementsRunWhileTheMainThreadEditsBreakpointsAndReads)
{
    script();
    MainThread main(position);
    std::atomic<bool> done{false};
    std::atomic<int> statements{0};
    std::atomic<int> breaks{0};
    std::thread scriptThread([&] {
        // Four statements on three lines, so the line changes three times in each turn and the
        // breakpoints are tested again and again.
        const std::pair<int, int> loop[] = {{0, firstOfLine0}, {0, secondOfLine0}, {1, loopBody}, {2, line2}};
        for (int i = 0; !done; i = (i + 1) % 4) {
            if (position.reachStatement(file, loop[i].first, loop[i].second, manager))
                ++breaks;
            ++statements;
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; round < 300 && std::chrono::steady_clock::now() < deadline; ++round) {
        manager.addBp(file, round % 3);
        manager.enableBp(file, round % 3, round % 2 == 0);
        main.handleNotices();
        wxString seenFile;
        int seenOffset;
        (void)position.peek(seenFile, seenOffset);
        position.forgetLastExec();
        if (round % 5 == 0)
            manager.removeAll();
    }
    waitUntil([&] { return statements >= 10; }, std::chrono::seconds(60));
    done = true;
    scriptThread.join();
    // A last notice may still be queued when the script thread ends. The number of breaks is not
    // checked, since it depends on how the two threads interleave.
    main.handleNotices();
    EXPECT_GE(statements.load(), 10);
    EXPECT_GE(main.handled, 1);
    EXPECT_EQ(main.file, file);
}


// Regression: an edit above a stopped statement left the position on the old offset and line, so the
// execution line went back to a statement the edit had moved there.
class FollowEditTest : public ::testing::Test {
protected:
    // Also called between the cases of a test, to undo the edit of the one before.
    void SetUp() override { vqsSourceProvider.overrideFileContent(file.ToStdWstring(), text); }
    void TearDown() override { vqsSourceProvider.discardFileContent(file.ToStdWstring()); }

    // The engine takes the edit, as the editor's report of it reaches it.
    bool edit(const TextEdit& change, const std::wstring& inserted)
    {
        // The edit of the text runs inside followEdit, which moves the position only if this
        // callback returns true and passes its result on.
        return position.followEdit(file, change, [&] {
            return vqsSourceProvider.contentChanged(file.ToStdWstring(), change.from, change.to, inserted);
        });
    }
    std::pair<int, int> lineAndOffset()
    {
        wxString seenFile;
        int line = -1, offset = -1;
        position.get(seenFile, line, offset);
        return {line, offset};
    }

    const wxString file = "debug_position_follow.vqs";
    const std::wstring text = L"trace(\"main\");\ntrace(\"second\");\ntrace(\"third\");\n";
    static constexpr int second = 15;  // where the statement of the second line starts
    VqBreakpointManager manager;
    VqDebugPosition position;
};

TEST_F(FollowEditTest, ThePositionAndItsLineFollowTheEditsTheEngineTakes)
{
    const struct {
        const char* name;
        int from, to;
        std::wstring inserted;
        std::pair<int, int> lineAndOffset;
    } cases[] = {
        {"two lines recorded above it", second, second, L"a();\r\nbb();\r\n", {3, second + 13}},
        {"a line feed typed at its start", second, second, L"\n", {2, second + 1}},
        {"an earlier line made longer", 0, 0, L"x", {1, second + 1}},
        {"its line joined to the one above", second - 1, second, L"", {0, second - 1}},
        {"an edit behind its start", second + 6, second + 6, L"1, ", {1, second}},
        {"a deletion over its start", second - 3, second + 2, L"", {0, second - 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        position.forgetLastExec();
        // No breakpoint is set yet, so this cannot break; it puts the position on the second line
        // and records that line as entered.
        EXPECT_FALSE(position.reachStatement(file, 1, second, manager));
        EXPECT_TRUE(edit({c.from, c.to, static_cast<int>(c.inserted.size())}, c.inserted));
        EXPECT_EQ(lineAndOffset(), c.lineAndOffset);
        // Reported again from its new place, the statement's line counts as the one it is on already.
        manager.addBp(file, c.lineAndOffset.first);
        EXPECT_FALSE(position.reachStatement(file, c.lineAndOffset.first, c.lineAndOffset.second, manager));
        manager.removeAll();
    }
}

// Both edits insert 2 characters before the position and would move it from 15 to 17. The refused
// one is also reported as false, while the one in another file returns true and still leaves it
// alone.
TEST_F(FollowEditTest, AnEditTheEngineRefusesOrOfAnotherFileLeavesThePosition)
{
    position.set(file, 1, second);
    EXPECT_FALSE(position.followEdit(file, {0, 0, 2}, [] { return false; }));
    EXPECT_EQ(lineAndOffset(), std::make_pair(1, second));
    EXPECT_TRUE(position.followEdit("other.vqs", {0, 0, 2}, [] { return true; }));
    EXPECT_EQ(lineAndOffset(), std::make_pair(1, second));
}

// The script thread may store a position of the new text as soon as the engine took the edit: that one
// is not moved again.
TEST_F(FollowEditTest, APositionStoredWhileTheEngineTakesTheEditIsOfTheNewText)
{
    position.set(file, 1, second);
    // Declared outside the callback because it is joined after followEdit returns. A join inside
    // would wait for a store that itself waits for the edit to finish.
    std::thread scriptThread;
    std::atomic<bool> stored{false};
    EXPECT_TRUE(position.followEdit(file, {0, 0, 5}, [&] {
        scriptThread = std::thread([&] {
            position.set(file, 2, 40);
            stored = true;
        });
        // It stores only once this edit is done with the position.
        waitUntil([&] { return stored.load(); }, std::chrono::milliseconds(200));
        return vqsSourceProvider.contentChanged(file.ToStdWstring(), 0, 0, L"//x\r\n");
    }));
    scriptThread.join();
    EXPECT_EQ(lineAndOffset(), std::make_pair(2, 40));
}

} // namespace
