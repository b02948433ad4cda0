// Analyses during a debugging run paused at a break: jobs start, edits reach the source provider,
// the run resumes (cancelling the job from the script thread) while collections overlap the script.

#include "analyse/analyse_fixture.h"
#include "support/watched_garbage.h"

namespace {

TEST_F(AnalyseTest, JobsEditsAndCollectionsMeetAPausedRunAndItsResumption)
{
    analyseThread.setRandomSource([] { return 0; });  // a collection after every finished job
    runner->debugMode = true;
    addScript("paused.vqs", L"var list = [];\ndebugger;\nfor (var i = 0; i < 2000; i++) { list.push({n: i}); }\n");
    setProject();
    const std::wstring edited = hold("edited.vqs", L"var a = 1;\n");
    runner->run();
    ASSERT_TRUE(waitForState(VqRunnerBase::stBreak));

    int jobs = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(analyseThread.start(edited.c_str(), 0));
        ++jobs;
        // Cancelled or finished: a finished job's collection overlaps the next request and push.
        if (i % 2)
            analyseThread.terminate();
        else
            analyseThread.wait();
        ASSERT_TRUE(Omrel::VQS::vqsSourceProvider.contentChanged(edited, 0, 0, L"var b" + std::to_wstring(i) + L";\n"));
    }
    ASSERT_TRUE(analyseThread.start(edited.c_str(), 0));
    ++jobs;
    analyseThread.wait();
    ASSERT_NE(analyseThread.getResults(), nullptr);
    EXPECT_EQ(analyseThread.getResults()->m_StepPositions.size(), 21u);

    // The script thread cancels this one as it resumes.
    const std::wstring longScript = holdLongScript("long.vqs");
    ASSERT_TRUE(analyseThread.start(longScript.c_str(), 0));
    ++jobs;
    ASSERT_TRUE(analysisBegun(jobs));
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(hasText(L"1 script(s) succeeded"));
    ASSERT_TRUE(idleAfter(jobs));
    EXPECT_FALSE(analyseThread.isBusy());
}

// Regression: the collection after a job ran while the run stood at a break, beside the script's
// interpreter, which may go on at any moment. It waits for the run's end, whose own collection runs it.
TEST_F(AnalyseTest, AJobsCollectionAtABreakWaitsForTheRunsEnd)
{
    analyseThread.setRandomSource([] { return 0; });  // a collection after every finished job
    runner->debugMode = true;
    addScript("paused.vqs", L"var a = 1;\ndebugger;\nvar b = 2;\n");
    setProject();
    const std::wstring edited = hold("edited.vqs", L"var c = 1;\n");
    runner->run();
    ASSERT_TRUE(waitForState(VqRunnerBase::stBreak));
    const WatchedGarbage garbage;
    ASSERT_TRUE(analyseThread.start(edited.c_str(), 0));
    ASSERT_TRUE(idleAfter(1));
    EXPECT_FALSE(garbage.gone());
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(garbage.gone());
}

} // namespace
