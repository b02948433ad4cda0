// Class descriptions an application brings along in its connect message, against Vanquil -b: a
// hostile description is refused without harm, and many descriptions hold up no run.

#include "simapp_project.h"

namespace {

using namespace simapptest;

const char* const readsTheTitle = "trace('title ' + LoginForm('Login')=>title);\n";

// Regression: a description nested a hundred thousand levels deep crashed the runner while it
// saved the class cache, leaving a huge temporary file and the launched application behind.
TEST_F(SimappProject, ADescriptionNestedTooDeepIsRefusedAndTheRunGoesOn)
{
    writeProject(VQSIMAPP_PATH " --hostile deep-class", readsTheTitle);
    EXPECT_EQ(run(), 0) << out();
    EXPECT_TRUE(printed("Class description nested deeper than 32 levels received from application: "
                        "<ClassInfo Name=\"Deep\"><Methods><Method Name=\"m\"><Method Name=\"m\">"))
        << out();
    EXPECT_FALSE(printed("Cannot load environment file")) << out();
    EXPECT_TRUE(printed("s.vqs(1) title Login\n")) << out();
    EXPECT_FALSE(std::filesystem::exists(dir / "classinfo" / "_cachedClassInfo.xml.tmp"));
    const std::string classes = readFile(dir / "classinfo" / "_cachedClassInfo.xml");
    EXPECT_NE(classes.find("<ClassInfo Name=\"LoginForm\""), std::string::npos) << classes;
    EXPECT_EQ(classes.find("Deep"), std::string::npos);
    EXPECT_TRUE(launchedGone());
}

// Descriptions grown with --class-size reach the cache whole, each at least that long.
TEST_F(SimappProject, DescriptionsGrownToASizeAreStoredWhole)
{
    writeProject(VQSIMAPP_PATH " --hostile many-classes --class-count 2 --class-size 300000", readsTheTitle);
    EXPECT_EQ(run(), 0) << out();
    const std::string classes = readFile(dir / "classinfo" / "_cachedClassInfo.xml");
    const size_t first = classes.find("<ClassInfo Name=\"Many0\"");
    const size_t second = classes.find("<ClassInfo Name=\"Many1\"");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_GT(second - first, 300000u);
    EXPECT_NE(classes.find("<Property Name=\"count\"/>", second), std::string::npos);
    EXPECT_TRUE(launchedGone());
}

// The run with the count of descriptions: the list is past the bound and not stored, and the script
// starts as soon as the agent is accepted. Building, sending and reading the connect message take a
// sanitizer build on a busy machine minutes, more than a time limit could fairly give the run: the
// hold is timed from the acceptance, where storing the list began, and the run may take minutes.
void expectNotStoredAndNoHold(BatchProject& project, int count)
{
    project.writeProject(VQSIMAPP_PATH " --hostile many-classes --class-count " + std::to_string(count),
                         "trace('started');\n");
    project.runLimitSeconds = 250;
    EXPECT_EQ(project.run(), 0) << project.out();
    EXPECT_TRUE(project.printed("Class descriptions not stored: more than 10000 descriptions or 16 MB received.\n"))
        << project.out();
    const double accepted = project.lineSeenAt("Agent connection accepted. Application id=vqsimapp");
    const double started = project.lineSeenAt("s.vqs(1) started");
    ASSERT_GE(accepted, 0) << project.out();
    ASSERT_GE(started, 0) << project.out();
    // The hold this guards took a release build most of a minute; without it, a sanitizer build beside
    // a busy loop per core took ten seconds.
    EXPECT_LT(started - accepted, 30) << project.out();
    EXPECT_FALSE(std::filesystem::exists(project.dir / "classinfo" / "_cachedClassInfo.xml"));
    EXPECT_TRUE(project.launchedGone());
}

// Regression: sixty thousand descriptions held the main loop for a minute before they joined the
// cache in one pass, so a time limit of seconds ended the run a minute late.
TEST_F(SimappProject, ManyDescriptionsAreNotStoredAndHoldNoRun)
{
    expectNotStoredAndNoHold(*this, 60000);
}

// Regression: two hundred thousand descriptions, a connect message of 31 MB, held the main loop for
// most of a minute while they merged, so a time limit of 10 s ended the run at 55 s.
TEST_F(SimappProject, DescriptionsPastTheBoundAreNotStoredAndHoldNoRun)
{
    expectNotStoredAndNoHold(*this, 200000);
}

} // namespace
