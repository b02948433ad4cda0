// The background analysis: refused states, the newest request winning, the record and its errors,
// engine errors, the life cycle, the occasional collection and the include folder.

#include "analyse/analyse_fixture.h"
#include "support/watched_garbage.h"

namespace {

using Omrel::VQS::SyntaxErrorElem;

// Keeps the order of the record's errors, so a test can look at the first message or compare the
// whole list, and a mismatch prints the texts themselves.
std::vector<std::wstring> messagesOf(const AnalyseThread::Results& results)
{
    std::vector<std::wstring> out;
    for (const SyntaxErrorElem& e : results.errors)
        out.push_back(e.message);
    return out;
}

TEST_F(AnalyseTest, AJobEndsWithOneEventAndTheRecordOfTheRequest)
{
    // The first statement takes offsets 0 to 9 and its line feed 10, so the second begins at 11;
    // these two statements are the two step positions expected below.
    const std::wstring name = hold("plain.vqs", L"var a = 1;\nvar b = a + 2;\n");
    ASSERT_TRUE(analyseThread.start(name.c_str(), 5));
    ASSERT_TRUE(idleAfter(1));
    // One entry proves that exactly one event came, and its name proves that the record was
    // already there when the event was handled: without a record the counter would have added an
    // empty name.
    EXPECT_EQ(events.seenNames, std::vector<std::wstring>{name});
    const AnalyseThread::Results* results = analyseThread.getResults();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->scriptName, name);
    EXPECT_EQ(results->m_FileName, name);
    EXPECT_EQ(results->m_CaretPos, 5);
    EXPECT_EQ(results->m_StepPositions.size(), 2u);
    EXPECT_TRUE(results->errors.empty());

    // The idle worker leaves its wait for a job.
    analyseThread.shutdown();
    // Counted with no wait in between, so the worker must have written this line before shutdown()
    // returns.
    EXPECT_EQ(traced("AnalyseThread interrupted"), 1);
}

TEST_F(AnalyseTest, GetResultsIsNullFromTheRequestUntilTheJobEnds)
{
    // The null check below comes straight after start(). With a short script the job could be over
    // by then and its record already in place.
    const std::wstring name = holdScriptToAwait("long.vqs");
    ASSERT_TRUE(analyseThread.start(name.c_str(), 0));
    EXPECT_EQ(analyseThread.getResults(), nullptr);
    EXPECT_TRUE(analyseThread.isBusy());
    analyseThread.wait();
    ASSERT_NE(analyseThread.getResults(), nullptr);
    EXPECT_EQ(analyseThread.getResults()->scriptName, name);
    EXPECT_FALSE(analyseThread.isBusy());
}

// Every state in which a script may execute refuses the request and leaves the running job alone.
TEST_F(AnalyseTest, RequestsAreRefusedWhileAScriptMayRun)
{
    const std::wstring running = holdScriptToAwait("running.vqs");
    const std::wstring refused = hold("refused.vqs", L"var a;");
    ASSERT_TRUE(analyseThread.start(running.c_str(), 0));
    for (VqRunnerBase::State state :
         {VqRunnerBase::stNotInited, VqRunnerBase::stBeforeLaunching, VqRunnerBase::stLaunched,
          VqRunnerBase::stPrepareToRun, VqRunnerBase::stRunning, VqRunnerBase::stSteppingInto,
          VqRunnerBase::stSteppingOver, VqRunnerBase::stRecordingSent}) {
        runner->setState(state);
        EXPECT_FALSE(analyseThread.start(refused.c_str(), 0)) << "state " << state;
    }
    runner->setState(VqRunnerBase::stProjectSet);
    ASSERT_TRUE(idleAfter(1));
    // A refused request that still cancelled the job would leave this trace line, and its own job
    // or a missing record would show in the names below.
    EXPECT_EQ(traced("Analysis terminated."), 0);
    EXPECT_EQ(events.seenNames, std::vector<std::wstring>{running});
}

TEST_F(AnalyseTest, RequestsAreAcceptedInTheIdleStates)
{
    const std::wstring name = hold("idle.vqs", L"var a;");
    for (VqRunnerBase::State state : {VqRunnerBase::stInited, VqRunnerBase::stProjectSet, VqRunnerBase::stConnectedIdle,
                                      VqRunnerBase::stBreak, VqRunnerBase::stRecordingReady}) {
        runner->setState(state);
        EXPECT_TRUE(analyseThread.start(name.c_str(), 0)) << "state " << state;
        // Each job ends before the next state is set, so no request meets a running job and
        // cancels it.
        analyseThread.wait();
    }
    runner->setState(VqRunnerBase::stProjectSet);
}

TEST_F(AnalyseTest, ANewRequestCancelsTheRunningJobWhichPostsNothing)
{
    const std::wstring first = holdLongScript("first.vqs");
    const std::wstring second = hold("second.vqs", L"var b;");
    ASSERT_TRUE(analyseThread.start(first.c_str(), 0));
    // The second request has to meet an analysis under way, so the test first waits for the
    // worker's trace of its start; the script's 200000 statements keep it busy until then.
    ASSERT_TRUE(analysisBegun(1));
    ASSERT_TRUE(analyseThread.start(second.c_str(), 0));
    EXPECT_EQ(traced("AnalyseThread: terminating previous job."), 1);
    // A cancelled job counts as well: the worker traces one wait before the first job and one
    // after each job, so two jobs make three lines.
    ASSERT_TRUE(idleAfter(2));
    EXPECT_EQ(traced("Analysis terminated."), 1);
    EXPECT_EQ(events.seenNames, std::vector<std::wstring>{second});
}

// How many of the five jobs finish before the next request cancels them depends on timing, so the
// number of events is left open. There must be at least one, and since they are handled only after
// the fifth job, each must find the record of the last name.
TEST_F(AnalyseTest, OfRequestsInQuickSuccessionOnlyTheLastIsDelivered)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < 5; ++i)
        names.push_back(hold("quick" + std::to_string(i) + ".vqs", L"var q" + std::to_wstring(i) + L";"));
    for (const std::wstring& name : names)
        ASSERT_TRUE(analyseThread.start(name.c_str(), 0));
    ASSERT_TRUE(idleAfter(5));
    ASSERT_FALSE(events.seenNames.empty());
    for (const std::wstring& seen : events.seenNames)
        EXPECT_EQ(seen, names.back());
}

// Earlier jobs that finished before the next request have posted their ends; handled once the last job
// is over, each finds the last job's record, never its own.
TEST_F(AnalyseTest, TheEndsOfEarlierFinishedJobsDeliverTheLastRecord)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(hold("done" + std::to_string(i) + ".vqs", L"var d" + std::to_wstring(i) + L";"));
    names.push_back(holdScriptToAwait("last.vqs"));
    for (const std::wstring& name : names) {
        ASSERT_TRUE(analyseThread.start(name.c_str(), 0));
        // Waiting for all but the last lets each of the first three jobs finish and post its end.
        // wait() handles no events, so these ends stay queued while the last job runs.
        if (name != names.back())
            analyseThread.wait();
    }
    ASSERT_TRUE(idleAfter(4));
    EXPECT_EQ(events.seenNames, std::vector<std::wstring>(4, names.back()));
}

TEST_F(AnalyseTest, AFaultyScriptEndsNormallyWithItsErrors)
{
    const std::wstring name = hold("faulty.vqs", L"var a = ;\nvar b = 2;\nif (a {\n");
    ASSERT_TRUE(analyseThread.start(name.c_str(), 0));
    ASSERT_TRUE(idleAfter(1));
    EXPECT_EQ(events.count, 1);
    const AnalyseThread::Results* results = analyseThread.getResults();
    ASSERT_NE(results, nullptr);
    ASSERT_FALSE(results->errors.empty());
    EXPECT_EQ(results->errors[0].kind, 1);
    // Lines count from 0, so the first error lies in "var a = ;".
    EXPECT_EQ(results->errors[0].tokenStart.getLineNum(), 0);
}

// A script nested far beyond the engine's limits ends in its limit error, not in a stack overflow.
TEST_F(AnalyseTest, DeepNestingEndsInTheEnginesLimit)
{
    // The parentheses are balanced, 100000 on each side, so depth is all that the engine can
    // object to.
    const std::wstring name =
        hold("deep.vqs", L"var a = " + std::wstring(100000, L'(') + L"1" + std::wstring(100000, L')') + L";");
    ASSERT_TRUE(analyseThread.start(name.c_str(), 0));
    ASSERT_TRUE(idleAfter(1));
    EXPECT_EQ(events.count, 1);
    ASSERT_NE(analyseThread.getResults(), nullptr);
    const std::vector<std::wstring> messages = messagesOf(*analyseThread.getResults());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], L"Maximum expression nesting reached, split the expression into smaller ones");
}

TEST_F(AnalyseTest, AnEngineErrorStillEndsWithTheRecordAndAnEvent)
{
    // No file has this name and no text is held for it, so the engine fails on reading it. The job
    // still counts as finished: its event finds a record under the requested name.
    const std::wstring missing = (dir / "missing.vqs").wstring();
    ASSERT_TRUE(analyseThread.start(missing.c_str(), 0));
    ASSERT_TRUE(idleAfter(1));
    EXPECT_EQ(events.seenNames, std::vector<std::wstring>{missing});
    EXPECT_EQ(traced("Analysis finished with exception: Cannot read file " + wxString(missing).ToStdString()), 1);
}

// Takes away the handler that the fixture has set. idleAfter() still works, as it counts trace
// lines and not events, and the record must be there for a caller that waits instead of listening.
TEST_F(AnalyseTest, WithoutAnEndHandlerAFinishedJobPostsNothing)
{
    analyseThread.setEndHandler(nullptr, wxID_ANY);
    const std::wstring name = hold("batch.vqs", L"var a;");
    ASSERT_TRUE(analyseThread.start(name.c_str(), 0));
    ASSERT_TRUE(idleAfter(1));
    EXPECT_EQ(events.count, 0);
    ASSERT_NE(analyseThread.getResults(), nullptr);
    EXPECT_EQ(analyseThread.getResults()->scriptName, name);
}

TEST_F(AnalyseTest, ShutdownCancelsARunningJobAndASecondShutdownDoesNothing)
{
    const std::wstring name = holdLongScript("shutdown.vqs");
    ASSERT_TRUE(analyseThread.start(name.c_str(), 0));
    ASSERT_TRUE(analysisBegun(1));
    analyseThread.shutdown();
    EXPECT_EQ(traced("Analysis terminated."), 1);
    EXPECT_EQ(analyseThread.getResults(), nullptr);
    analyseThread.shutdown();
    // Handles whatever is queued first, so that an end event wrongly posted by the cancelled job
    // would be counted below.
    ASSERT_TRUE(handleQueuedEvents());
    EXPECT_EQ(events.count, 0);
}

// One finished job in ten is followed by a collection on the worker; a cancelled job draws nothing.
TEST_F(AnalyseTest, ACollectionFollowsEveryTenthFinishedJobAndNoCancelledOne)
{
    // Atomic because the worker changes them while the test's thread reads them.
    std::atomic<int> draws{0}, collections{0};
    // Returns 0, 1, 2 and so on in place of random numbers, one for each draw, which makes the
    // jobs followed by a collection predictable.
    analyseThread.setRandomSource([&] { return draws++; });
    analyseThread.setCollector([&] { ++collections; });
    const std::wstring small = hold("small.vqs", L"var a;");
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(analyseThread.start(small.c_str(), 0));
        analyseThread.wait();
    }
    // The counters are read once the worker is back waiting, when nothing belonging to the
    // thirtieth job can change them any more.
    ASSERT_TRUE(idleAfter(30));
    EXPECT_EQ(draws, 30);
    EXPECT_EQ(collections, 3);  // the draws 0, 10 and 20

    // Job 31 is cancelled and job 32 finishes. Had the cancelled job drawn, it would have used up
    // the draw 30 and the count of draws would be 32.
    const std::wstring cancelled = holdLongScript("cancelled.vqs");
    ASSERT_TRUE(analyseThread.start(cancelled.c_str(), 0));
    ASSERT_TRUE(analysisBegun(31));
    analyseThread.terminate();
    ASSERT_TRUE(analyseThread.start(small.c_str(), 0));
    ASSERT_TRUE(idleAfter(32));
    EXPECT_EQ(traced("Analysis terminated."), 1);
    EXPECT_EQ(draws, 31);
    EXPECT_EQ(collections, 4);  // the draw 30
}

// Regression: a collection on the main thread beside a job deleted what the job's interpreter still
// used (the Math of the Global it had just built), which the job then read. Asked for during a job,
// the collection waits for the job's end, and the job runs it then.
TEST_F(AnalyseTest, ACollectionAskedForDuringAJobRunsAtTheJobsEnd)
{
    analyseThread.setRandomSource([] { return 1; });  // no collection of the job's own
    const std::wstring name = holdScriptToAwait("long.vqs");
    ASSERT_TRUE(analyseThread.start(name.c_str(), 0));
    // Collections before the job's interpreter has begun still run.
    ASSERT_TRUE(waitUntil([] { return !Omrel::VQS::vqsComplexValueManager.GC(); }));
    // Made only after GC() has begun to return false: one of the collections that still ran in the
    // loop above could have taken it.
    const WatchedGarbage garbage;
    EXPECT_FALSE(Omrel::VQS::vqsComplexValueManager.GC());
    EXPECT_FALSE(garbage.gone());
    analyseThread.wait();
    // The job's own draw is 1 and brings no collection, so only the postponed one can have removed
    // the garbage, and it did so before wait() returned.
    EXPECT_TRUE(garbage.gone());
}

// The main script lies in another folder than the project, and only the project's folder has a
// lib.vqs. The error in that file can therefore appear only if the include is looked up from the
// project.
TEST_F(AnalyseTest, TheIncludeFolderIsTheProjectsFolder)
{
    writeScript("lib.vqs", L"var broken = ;\n");
    TempDir elsewhere;
    const std::wstring name = (elsewhere / "main.vqs").wstring();
    Omrel::VQS::vqsSourceProvider.overrideFileContent(name, L"include \"lib.vqs\";\nvar a;\n");
    // hold() would place the name in the project's folder, so the text is registered by hand; the
    // fixture's destructor discards it through this list.
    held.push_back(name);

    ASSERT_TRUE(analyseThread.start(name.c_str(), 0));
    analyseThread.wait();
    ASSERT_NE(analyseThread.getResults(), nullptr);
    // Used only up to the next start(), from which getResults() returns null until the new job
    // ends.
    const AnalyseThread::Results& withProject = *analyseThread.getResults();
    ASSERT_EQ(withProject.errors.size(), 1u);
    EXPECT_NE(withProject.errors[0].tokenStart.getFileName().find(L"lib.vqs"), std::wstring::npos);

    VqProjectDPBase noProject{nullptr};
    runner->projectProvider = &noProject;
    ASSERT_TRUE(analyseThread.start(name.c_str(), 0));
    analyseThread.wait();
    ASSERT_NE(analyseThread.getResults(), nullptr);
    EXPECT_EQ(messagesOf(*analyseThread.getResults()), std::vector<std::wstring>{});
    // noProject ends with this test's body, before the fixture is torn down, so the runner must
    // not keep pointing to it.
    runner->projectProvider = &provider;
}

// Not derived from AnalyseTest, whose constructor calls init() on the shared worker.
class AnalyseBeforeInitTest : public ::testing::Test {};

// Uses a worker object of its own on which init() is never called. wait() and shutdown() must not
// wait for a thread that was never started; if one did, the test would hang.
TEST_F(AnalyseBeforeInitTest, CallsBeforeInitReturnAtOnce)
{
    AnalyseThread unstarted;
    unstarted.terminate();
    unstarted.wait();
    EXPECT_EQ(unstarted.getResults(), nullptr);
    unstarted.shutdown();
    unstarted.shutdown();
}

} // namespace
