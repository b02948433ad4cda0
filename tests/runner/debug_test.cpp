// Debugging runs: step into, step over, break, the debugger statement, and the statement hook's positions.

#include "support/runner_fixture.h"

#include "ide/vqconfig.h"
#include "vqs/vqssourceprovider.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

class DebugTest : public RunnerTest {
protected:
    DebugTest() : DebugTest(new VqRunnerBase) {}
    explicit DebugTest(VqRunnerBase* made) : RunnerTest(made)
    {
        runner->debugMode = true;
        runner->execPositionCallback = [this](const wchar_t*, int line, int offset) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
            offsets.push_back(offset);
            return line == breakpointLine;
        };
    }
    int lastLine()
    {
        std::lock_guard lock(mutex);
        return lines.empty() ? -1 : lines.back();
    }
    int lastOffset()
    {
        std::lock_guard lock(mutex);
        return offsets.empty() ? -1 : offsets.back();
    }
    std::vector<int> lines;
    std::vector<int> offsets;
    int breakpointLine = -1;  // the position callback answers "break here" on this line
};

using StepCommand = void (VqRunnerBase::*)();
const StepCommand stepCommands[] = {&VqRunnerBase::stepInto, &VqRunnerBase::stepOver};

TEST_F(DebugTest, AStepChosenAsABreakpointsBreakShowsGoesOnFromTheBreakpoint)
{
    addScript("bp.vqs", L"var a = 1;\nvar b = 2;\nvar c = 3;\nvar d = 4;");
    setProject();
    breakpointLine = 1;
    // The front end steps the moment the break shows, before the script thread looks at the state again.
    std::atomic<int> breaks{0};
    std::atomic<size_t> command{0};
    runner->stateChangeCallback = [&] {
        if (runner->getState() == VqRunnerBase::stBreak && breaks++ == 0)
            (runner->*stepCommands[command])();
    };
    for (size_t i = 0; i < std::size(stepCommands); ++i) {
        command = i;
        breaks = 0;
        runner->run();
        ASSERT_TRUE(pumpUntil([&] { return breaks == 2 && runner->getState() == VqRunnerBase::stBreak; })) << i;
        EXPECT_EQ(runner->lastBreakLine, 2) << i;
        runner->run();
        ASSERT_TRUE(runToEnd()) << i;
    }
}

// A main thread held where a step from an idle runner would set its state once the run is under way,
// until the script has reached a break: what a main thread slower than the script thread does. The run,
// not its thread, decides the hold, so that it holds however soon that thread starts.
class MainThreadBehindRunner : public VqRunnerBase {
public:
    void setState(State s) override
    {
        if (wxIsMainThread() && (s == stSteppingInto || s == stSteppingOver) && getState() == stRunning) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (getState() != stBreak && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        VqRunnerBase::setState(s);
    }
};

class StepFromIdleTest : public DebugTest {
protected:
    StepFromIdleTest() : DebugTest(new MainThreadBehindRunner) {}
};

TEST_F(StepFromIdleTest, PausesAtTheFirstStatementHoweverLateTheMainThreadIs)
{
    addScript("idle.vqs", L"var a = 1;\nvar b = 2;\nvar c = 3;\nvar d = 4;");
    setProject();
    breakpointLine = 2;
    for (const StepCommand step : stepCommands) {
        (runner->*step)();
        ASSERT_TRUE(waitForState(VqRunnerBase::stBreak));
        EXPECT_EQ(runner->lastBreakLine, 0);
        // The breakpoint further on still holds.
        runner->run();
        ASSERT_TRUE(pumpUntil([&] { return runner->getState() == VqRunnerBase::stBreak && runner->lastBreakLine == 2; }));
        runner->run();
        ASSERT_TRUE(runToEnd());
    }
}

// Regression: the break stored at a debugger statement overwrote a stop made while the script thread was
// on its way there, and the end of the stopped script started the project over, parked at its first line.
TEST_F(DebugTest, ADebuggerStatementReachedAfterAStopThatGaveUpEndsTheScriptAndStartsNothing)
{
    addScript("s.vqs", L"var a = 1;\ndebugger;\ntrace('done');");
    setProject();
    runner->scriptStopTimeout = 100;
    // The script thread waits where the debugger statement reports its position until the stop returned.
    std::atomic<bool> held{false};
    std::atomic<bool> stopped{false};
    runner->execPositionCallback = [&](const wchar_t*, int line, int) {
        if (line == 1 && !held.exchange(true))
            waitUntil([&] { return stopped.load(); });
        return false;
    };
    runner->run();
    ASSERT_TRUE(pumpUntil([&] { return held.load(); }));
    runner->stop(VqRunnerBase::sfStop);
    stopped = true;
    EXPECT_TRUE(hasText(L"The script did not stop in time; it is left to end on its own."));
    ASSERT_TRUE(pumpUntil(
        [] { return !runner->scriptThread.running() || runner->getState() == VqRunnerBase::stBreak; }));
    ASSERT_TRUE(handleQueuedEvents());
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
    EXPECT_FALSE(runner->scriptThread.running());
    const std::vector<std::wstring> all = texts();
    EXPECT_EQ(std::count(all.begin(), all.end(), L"Starting script s.vqs"), 1);
    EXPECT_FALSE(hasText(L"done"));
}

// A script thread held where it is about to take a break until the main thread's stop has returned: the
// stop comes between the hook's look at the state and its break.
class StopBeforeBreakRunner : public VqRunnerBase {
public:
    bool setStateFrom(std::initializer_list<State> from, State s, bool parking) override
    {
        if (!wxIsMainThread() && s == stBreak && !waiting.exchange(true))
            waitUntil([this] { return stopped.load(); });
        return VqRunnerBase::setStateFrom(from, s, parking);
    }
    std::atomic<bool> waiting{false};
    std::atomic<bool> stopped{false};
};

class StopBeforeBreakTest : public DebugTest {
protected:
    StopBeforeBreakTest() : DebugTest(new StopBeforeBreakRunner) {}
    StopBeforeBreakRunner& slowBreak() { return *static_cast<StopBeforeBreakRunner*>(runner); }
};

// The stop comes while the script thread is on its way to a break: under way, the script's break is let go as
// the stop sets its state; given up, once the stop has returned without the script. The debugger statement's
// break is held the same way in the test above.
TEST_F(StopBeforeBreakTest, NoKindOfBreakOverwritesTheStopAndTheStoppedScriptRunsNoFurtherStatement)
{
    setProject();
    runner->scriptStopTimeout = 100;
    struct Case {
        const char* kind;  // also the script's name
        const wchar_t* script;
        void (VqRunnerBase::*start)();
        int breakpoint;
        bool breakOnErrors;
    };
    const Case cases[] = {
        {"breakpoint", L"var a = 1;\ntrace('at the break');\ntrace('done');", &VqRunnerBase::run, 1, false},
        {"stepinto", L"trace('at the break');\ntrace('done');", &VqRunnerBase::stepInto, -1, false},
        {"stepover", L"trace('at the break');\ntrace('done');", &VqRunnerBase::stepOver, -1, false},
        {"error", L"var a = 1;\nthrow 'bad';\ntrace('done');", &VqRunnerBase::run, -1, true},
    };
    enum class Stop { underWay, gaveUp };
    Stop stop = Stop::underWay;
    runner->stateChangeCallback = [&] {
        if (stop == Stop::underWay && wxIsMainThread() && runner->getState() == VqRunnerBase::stConnectedIdle &&
            slowBreak().waiting) {
            slowBreak().stopped = true;
            EXPECT_TRUE(runner->scriptThread.waitFor(testPatience));
        }
    };
    for (const Case& c : cases) {
        for (const Stop moment : {Stop::underWay, Stop::gaveUp}) {
            const std::string name = std::string(c.kind) + ".vqs";
            const std::string label = std::string(c.kind) + (moment == Stop::underWay ? " under way" : " gave up");
            writeScript(name, c.script);
            VqProjectNode script = project.getRootNode().addScript(wxFileName((dir / name).string()));
            breakpointLine = c.breakpoint;
            prefs.breakErrors = c.breakOnErrors;
            stop = moment;
            slowBreak().waiting = false;
            slowBreak().stopped = false;
            messages.clear();
            (runner->*c.start)();
            ASSERT_TRUE(pumpUntil([&] { return slowBreak().waiting.load(); })) << label;
            runner->stop(VqRunnerBase::sfStop);
            slowBreak().stopped = true;
            ASSERT_TRUE(pumpUntil(
                [] { return !runner->scriptThread.running() || runner->getState() == VqRunnerBase::stBreak; }))
                << label;
            ASSERT_TRUE(handleQueuedEvents()) << label;
            prefs.breakErrors = false;
            EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet) << label;
            const std::vector<std::wstring> all = texts();
            EXPECT_EQ(std::count(all.begin(), all.end(), L"Starting script " + wxString(name).ToStdWstring()), 1)
                << label;
            EXPECT_FALSE(hasText(L"at the break")) << label;
            EXPECT_FALSE(hasText(L"done")) << label;
            // A run that started over is ended here, so that the next case starts as the others do.
            runner->stop(VqRunnerBase::sfStop);
            ASSERT_TRUE(runToEnd()) << label;
            ASSERT_TRUE(handleQueuedEvents()) << label;
            script.remove();
        }
    }
}

// Regression: a stop that landed after its state was stored and before the parser was told to end the
// script let the script run to its end when a step was in force, and a debugger statement in that moment
// wrote "Debug break." with no break to follow. Here the script thread holds until the stop has stored its
// state, and the stop, held there in turn, goes on only once the script thread has ended.
TEST_F(DebugTest, AStopThatLandsBeforeTheParserIsToldEndsTheScriptWhereItStands)
{
    setProject();
    struct Case {
        const char* kind;  // also the script's name
        const wchar_t* script;
        bool debugMode;
        StepCommand start;
        int breakpoint;
        StepCommand atBreak;    // given at the breakpoint's break, before the stop's moment; null: none
        StepCommand whileHeld;  // given while the script thread holds, before the stop; null: none
        int holdLine;           // the script thread holds where it reports this line, or
        const wchar_t* holdAfter;  // once it has written this text
    };
    const StepCommand none = nullptr;
    const Case cases[] = {
        {"stepintofromidle", L"trace('at the break');\ntrace('done');", true, &VqRunnerBase::stepInto, -1, none, none, 0,
         nullptr},
        {"stepoverfromidle", L"trace('at the break');\ntrace('done');", true, &VqRunnerBase::stepOver, -1, none, none, 0,
         nullptr},
        {"stepintofromabreak", L"var a = 1;\ntrace('at the break');\ntrace('done');", true, &VqRunnerBase::run, 0,
         &VqRunnerBase::stepInto, none, 1, nullptr},
        {"stepoverfromabreak", L"var a = 1;\ntrace('at the break');\ntrace('done');", true, &VqRunnerBase::run, 0,
         &VqRunnerBase::stepOver, none, 1, nullptr},
        {"breakcommand", L"var a = 1;\ntrace('at the break');\ntrace('done');", true, &VqRunnerBase::run, -1, none,
         &VqRunnerBase::breakInto, 1, nullptr},
        {"breakpoint", L"var a = 1;\ntrace('at the break');\ntrace('done');", true, &VqRunnerBase::run, 1, none, none,
         1, nullptr},
        {"debugger", L"var a = 1;\ndebugger; trace('at the break');\ntrace('done');", true, &VqRunnerBase::run, -1,
         none, none, 1, nullptr},
        {"debugrun", L"var a = 1;\ntrace('at the break');\ntrace('done');", true, &VqRunnerBase::run, -1, none, none,
         1, nullptr},
        {"run", L"trace('hold');\ntrace('at the break');\ntrace('done');", false, &VqRunnerBase::run, -1, none, none,
         -1, L"hold"},
    };
    const Case* current = nullptr;
    std::atomic<bool> held{false};
    std::atomic<bool> stopStored{false};
    const auto holdUntilTheStopIsStored = [&] {
        if (!held.exchange(true))
            waitUntil([&] { return stopStored.load(); });
    };
    runner->execPositionCallback = [&](const wchar_t*, int line, int) {
        if (line == current->holdLine)
            holdUntilTheStopIsStored();
        return line == current->breakpoint;
    };
    const auto record = runner->userMessageCallback;
    runner->userMessageCallback = [&, record](const VqUserMessage* m) {
        record(m);
        if (current->holdAfter && m->text == current->holdAfter)
            holdUntilTheStopIsStored();
    };
    runner->stateChangeCallback = [&] {
        if (wxIsMainThread() && runner->getState() == VqRunnerBase::stConnectedIdle && held) {
            stopStored = true;
            EXPECT_TRUE(runner->scriptThread.waitFor(testPatience)) << current->kind;
        }
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.kind) + ".vqs";
        writeScript(name, c.script);
        VqProjectNode script = project.getRootNode().addScript(wxFileName((dir / name).string()));
        current = &c;
        runner->debugMode = c.debugMode;
        held = false;
        stopStored = false;
        messages.clear();
        (runner->*c.start)();
        if (c.atBreak) {
            ASSERT_TRUE(waitForState(VqRunnerBase::stBreak)) << c.kind;
            (runner->*c.atBreak)();
        }
        ASSERT_TRUE(pumpUntil([&] { return held.load(); })) << c.kind;
        if (c.whileHeld)
            (runner->*c.whileHeld)();
        runner->stop(VqRunnerBase::sfStop);
        ASSERT_TRUE(runToEnd()) << c.kind;
        ASSERT_TRUE(handleQueuedEvents()) << c.kind;
        EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet) << c.kind;
        EXPECT_TRUE(hasText(L"Stopping script execution.")) << c.kind;
        EXPECT_FALSE(hasText(L"at the break")) << c.kind;
        EXPECT_FALSE(hasText(L"done")) << c.kind;
        EXPECT_FALSE(hasText(L"Debug break.")) << c.kind;
        const std::vector<std::wstring> all = texts();
        EXPECT_EQ(std::count(all.begin(), all.end(), L"Starting script " + wxString(name).ToStdWstring()), 1)
            << c.kind;
        script.remove();
    }
}

TEST_F(DebugTest, StepIntoPausesAtTheFirstStatementAndStepOverAtTheNextLine)
{
    addScript("steps.vqs", L"var a = 1; var b = 2;\nvar c = 3;\nvar d = 4;");
    setProject();
    runner->stepInto();
    ASSERT_TRUE(waitForState(VqRunnerBase::stBreak));
    EXPECT_EQ(runner->lastBreakLine, 0);
    EXPECT_NE(runner->getCurFilePath().Find("steps.vqs"), wxNOT_FOUND);

    runner->stepOver();  // the second statement of line 0 does not pause
    EXPECT_EQ(runner->getState(), VqRunnerBase::stSteppingOver);
    ASSERT_TRUE(pumpUntil([&] { return runner->getState() == VqRunnerBase::stBreak && runner->lastBreakLine == 1; }));

    runner->stepInto();
    ASSERT_TRUE(pumpUntil([&] { return runner->getState() == VqRunnerBase::stBreak && runner->lastBreakLine == 2; }));

    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(hasText(L"1 script(s) succeeded"));
    EXPECT_EQ(runner->lastBreakLine, -1);
}

TEST_F(DebugTest, StepIntoPassesOneStatementOfTheLineItPausedOnAndPausesAtTheNext)
{
    const std::wstring text = L"debugger; var a = 1; var b = 2;\ndebugger; var c = 3;\nvar d = 4;";
    addScript("into.vqs", text);
    setProject();
    struct Case {
        const wchar_t* pausesAt;
        int line;
    };
    // Each debugger statement pauses first; the step goes on from there.
    const Case cases[] = {{L"var b", 0}, {L"var d", 2}};
    for (const Case& c : cases) {
        runner->run();
        ASSERT_TRUE(waitForState(VqRunnerBase::stBreak)) << c.pausesAt;
        runner->stepInto();
        ASSERT_TRUE(waitForState(VqRunnerBase::stBreak)) << c.pausesAt;
        EXPECT_EQ(runner->lastBreakLine, c.line) << c.pausesAt;
        EXPECT_EQ(lastOffset(), static_cast<int>(text.find(c.pausesAt))) << c.pausesAt;
    }
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(hasText(L"1 script(s) succeeded"));
}

TEST_F(DebugTest, BreakIntoPausesARunningScriptAndStopEndsIt)
{
    addScript("loop.vqs", L"var n = 0;\nwhile (true) {\n  n++;\n}");
    setProject();
    runner->run();
    ASSERT_TRUE(pumpUntil([&] { return runner->scriptThread.running() && lastLine() >= 2; }));
    EXPECT_TRUE(runner->canBreak());
    runner->breakInto();
    EXPECT_EQ(runner->getState(), VqRunnerBase::stBreak);
    ASSERT_TRUE(pumpUntil([&] { return runner->lastBreakLine >= 1; }));
    EXPECT_EQ(runner->getSymbolTip(L"n").empty(), false);
    EXPECT_EQ(runner->getSymbolTip(L"nothing"), L"");
    runner->stop(VqRunnerBase::sfStop);
    EXPECT_FALSE(runner->scriptThread.running());
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
    EXPECT_EQ(runner->getSymbolTip(L"n"), L"");
}

TEST_F(DebugTest, DebuggerStatementBreaksOnlyInADebuggingRun)
{
    addScript("dbg.vqs", L"var a = 1;\ndebugger;\nvar b = 2;");
    setProject();
    runner->run();
    ASSERT_TRUE(waitForState(VqRunnerBase::stBreak));
    // Written once the break is taken.
    ASSERT_TRUE(pumpUntil([&] { return hasText(L"Debug break."); }));
    const std::vector<SeenMessage> all = seen();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[1].text, L"Debug break.");
    EXPECT_EQ(all[1].line, 1);
    runner->run();
    ASSERT_TRUE(runToEnd());

    runner->debugMode = false;
    messages.clear();
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(hasText(L"Debug break."));
}

// Regression: the break's state came before its message, so that a front end seeing the break could edit
// the text while the script thread still wrote the message from the statement's position.
TEST_F(DebugTest, TheDebuggerStatementsMessageComesBeforeItsBreak)
{
    addScript("dbg.vqs", L"var a = 1;\ndebugger;\nvar b = 2;");
    setProject();
    enum Seen { nothing, breakAfterMessage, breakBeforeMessage };
    std::atomic<Seen> seenFirst{nothing};
    // The thread that takes the break tells of it after the state shows: the test waits for the telling.
    runner->stateChangeCallback = [&] {
        Seen expected = nothing;
        if (runner->getState() == VqRunnerBase::stBreak)
            seenFirst.compare_exchange_strong(expected,
                                              hasText(L"Debug break.") ? breakAfterMessage : breakBeforeMessage);
    };
    runner->run();
    ASSERT_TRUE(pumpUntil([&] { return seenFirst != nothing; }));
    EXPECT_EQ(seenFirst, breakAfterMessage);
    ASSERT_TRUE(waitForState(VqRunnerBase::stBreak));
    runner->run();
    ASSERT_TRUE(runToEnd());
}

// An edit of the script made while it stands at a break, as the IDE passes it to the engine, and the
// statement each step pauses at after it: the one the text shows on the next line.
struct EditAtABreak {
    const char* name;
    const wchar_t* replaced;  // the text replaced, its first occurrence; empty: an insertion
    const wchar_t* before;    // with replaced empty: inserted before this text
    const wchar_t* by;
    const wchar_t* stepOverPausesAt;
    const wchar_t* stepIntoPausesAt;
};

void PrintTo(const EditAtABreak& edit, std::ostream* out)
{
    *out << edit.name;
}

class EditAtABreakTest : public DebugTest, public ::testing::WithParamInterface<EditAtABreak> {};

// Regression: after an edit that moved the paused statement to another line, a step compared with the line
// the statement had before: it ran a statement too many or too few.
TEST_P(EditAtABreakTest, TheNextStepPausesWhereTheEditedTextSays)
{
    const EditAtABreak& edit = GetParam();
    const std::wstring text = L"// first\nvar a = 1;\nvar b = 2;\ntrace('a ' + a); trace('a2');\ntrace('b ' + b);\n"
                              L"trace('c');\n";
    addScript("edit.vqs", text);
    setProject();
    for (const StepCommand step : stepCommands) {
        const std::wstring pausesAt = step == &VqRunnerBase::stepOver ? edit.stepOverPausesAt : edit.stepIntoPausesAt;
        breakpointLine = 3;
        messages.clear();
        runner->run();
        ASSERT_TRUE(waitForState(VqRunnerBase::stBreak));
        breakpointLine = -1;
        const std::wstring name = runner->getCurFilePath().ToStdWstring();
        const std::wstring replaced = edit.replaced;
        const int from = static_cast<int>(text.find(replaced.empty() ? std::wstring(edit.before) : replaced));
        ASSERT_TRUE(Omrel::VQS::vqsSourceProvider.contentChanged(name, from, from + static_cast<int>(replaced.size()),
                                                                 edit.by));
        std::wstring edited = text;
        edited.replace(from, replaced.size(), edit.by);
        const int line = static_cast<int>(std::count(edited.begin(), edited.begin() + edited.find(pausesAt), L'\n'));

        (runner->*step)();
        ASSERT_TRUE(pumpUntil([] { return runner->getState() == VqRunnerBase::stBreak; }));
        EXPECT_EQ(runner->lastBreakLine, line) << pausesAt;
        EXPECT_EQ(lastOffset(), static_cast<int>(edited.find(pausesAt))) << pausesAt;
        const std::vector<std::wstring> ran = texts(umtTrace);
        EXPECT_EQ(ran.size(), static_cast<size_t>(pausesAt == L"trace('c');" ? 3 : 2)) << pausesAt;
        runner->run();
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(texts(umtTrace), (std::vector<std::wstring>{L"a 1", L"a2", L"b 2", L"c"}));
        // The file is read again for the next command.
        Omrel::VQS::vqsSourceProvider.clearBuffers();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditAtABreakTest,
    testing::Values(
        EditAtABreak{"CommentLineAboveDeleted", L"// first\n", L"", L"", L"trace('b", L"trace('b"},
        EditAtABreak{"LinesAboveJoined", L"\nvar b", L"", L"var b", L"trace('b", L"trace('b"},
        EditAtABreak{"LineInsertedAbove", L"", L"var a", L"var c = 3;\n", L"trace('b", L"trace('b"},
        EditAtABreak{"TwoLinesPastedAbove", L"", L"var b", L"var c = 3;\nvar d = 4;\n", L"trace('b", L"trace('b"},
        EditAtABreak{"PausedLineJoinedWithTheNext", L"\ntrace('b", L"", L"trace('b", L"trace('c');", L"trace('b"}),
    [](const testing::TestParamInfo<EditAtABreak>& info) { return std::string(info.param.name); });

TEST_F(DebugTest, RuntimeErrorWithBreakOnErrorsShowsTheFailingStatementFirst)
{
    prefs.breakErrors = true;
    addScript("err.vqs", L"var a = 1;\n\nthrow 'bad';");
    setProject();
    runner->run();
    ASSERT_TRUE(waitForState(VqRunnerBase::stBreak));
    prefs.breakErrors = false;
    EXPECT_EQ(runner->lastBreakLine, 2);
    EXPECT_EQ(lastLine(), 2);
    EXPECT_TRUE(hasText(L"bad. Terminating script."));
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(hasText(L"1 script(s) failed"));
}

// Regression: a script that could not be read, its error placed in no script text, left the run at a
// break with nothing to show, ended only by a further command. Such an error ends the script as its
// message says; an error with a place breaks there, also when the unreadable file is an included one.
TEST_F(DebugTest, BreakOnErrorsBreaksOnlyWhereTheErrorHasAStatementToShow)
{
    const std::string invalidUtf8 = "var a = '\xc3';\n";
    // A comment in UTF-16 within the bound of a script file whose text takes more than the bound as UTF-8:
    // a euro sign is two bytes in the one and three in the other.
    std::string tooMuchText("\xff\xfe/\0/\0", 6);
    for (int i = 0; i < 6 * 1024 * 1024; ++i)
        tooMuchText += "\xac\x20";
    struct Case {
        const char* name;  // also the script's name
        std::string text;
        const char* message;  // the error's text, before ". Terminating script."
        int breakLine;        // -1: no break
    };
    const Case cases[] = {
        {"utf8.vqs", invalidUtf8, "Cannot read file ", -1},
        {"large.vqs", tooMuchText, "The file holds more than 16 MB of text as UTF-8", -1},
        // At the token after the include, where the reading of it failed.
        {"includes.vqs", "var a = 1;\ninclude \"utf8.vqs\";\ntrace('after');\n", "Cannot read file ", 2},
    };
    for (const Case& c : cases)
        std::ofstream(dir / c.name, std::ios::binary) << c.text;
    setProject();
    prefs.breakErrors = true;
    for (const Case& c : cases) {
        VqProjectNode script = project.getRootNode().addScript(wxFileName((dir / c.name).string()));
        {
            std::lock_guard lock(mutex);
            states.clear();
        }
        messages.clear();
        runner->run();
        ASSERT_TRUE(pumpUntil([&] {
            return runner->getState() == VqRunnerBase::stBreak || runner->getState() <= VqRunnerBase::stConnectedIdle;
        })) << c.name;
        if (c.breakLine < 0) {
            ASSERT_NE(runner->getState(), VqRunnerBase::stBreak) << c.name;
        } else {
            ASSERT_EQ(runner->getState(), VqRunnerBase::stBreak) << c.name;
            EXPECT_EQ(runner->lastBreakLine, c.breakLine) << c.name;
            runner->run();
        }
        ASSERT_TRUE(runToEnd()) << c.name;
        const std::vector<int> passed = seenStates();
        EXPECT_EQ(std::count(passed.begin(), passed.end(), VqRunnerBase::stBreak), c.breakLine >= 0 ? 1 : 0) << c.name;
        const std::vector<std::wstring> errors = texts(umtError);
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::wstring& text) {
            return text.find(wxString(c.message).ToStdWstring()) != std::wstring::npos &&
                   text.ends_with(L". Terminating script.");
        })) << c.name << ": " << (errors.empty() ? std::string() : wxString(errors.front()).utf8_string());
        EXPECT_TRUE(hasText(L"1 script(s) failed")) << c.name;
        EXPECT_FALSE(hasText(L"after")) << c.name;
        script.remove();
    }
    prefs.breakErrors = false;
}

// Regression: each slice of a long wait reported the token the wait had read to, the end of its
// statement, and the IDE moved the execution line's caret there while the statement still ran.
TEST_F(DebugTest, AWaitsSlicesReportTheStatementThatWaits)
{
    addScript("wait.vqs", L"var a = 1;\npause(350);\nvar b = 2;\n");
    setProject();
    runner->run();
    ASSERT_TRUE(runToEnd());
    std::lock_guard lock(mutex);
    // The wait's statement, once as a statement and once a slice at least.
    EXPECT_GE(std::count(offsets.begin(), offsets.end(), 11), 2);
    // None inside it.
    for (const int offset : offsets)
        EXPECT_FALSE(offset > 11 && offset < 22) << offset;
}

TEST_F(DebugTest, StepAndRunRefusedWhereTheyCannotAct)
{
    addScript("a.vqs", L"var a = 1;");
    runner->stepOver();  // no project: state 1
    EXPECT_EQ(runner->getState(), VqRunnerBase::stInited);
    EXPECT_FALSE(runner->canRun());
    setProject();
    EXPECT_TRUE(runner->canRun());
    EXPECT_FALSE(runner->canStop());
    runner->breakInto();  // nothing runs
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
}

TEST_F(DebugTest, InterpreterWarningsBecomeWarningMessages)
{
    writeScript("w.vqs", L"var a = 1;");
    runner->setInputStreamFile((dir / "w.vqs").wstring().c_str());
    runner->observer.Warning(L"Something odd");
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].type, umtWarning);
    EXPECT_EQ(seen()[0].text, L"Something odd at line 1 col 1");
    runner->setInputStreamFile(L"");
}

TEST_F(DebugTest, SetStateToTheCurrentStateCallsNobody)
{
    setProject();
    const size_t before = seenStates().size();
    runner->setState(VqRunnerBase::stProjectSet);
    EXPECT_EQ(seenStates().size(), before);
    runner->setState(VqRunnerBase::stLaunched);
    EXPECT_EQ(seenStates().size(), before + 1);
    runner->stop(VqRunnerBase::sfStop);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
}

} // namespace
