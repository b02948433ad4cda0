// Class descriptions an application brings along in its connect message, against Vanquil -b: a
// hostile description is refused without harm, and many descriptions keep the run's time limit.

#include "simapp_project.h"
#include "support/sanitizer.h"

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

// Regression: sixty thousand descriptions took the main loop for a minute, so a time limit of
// seconds ended the run a minute late. The limit leaves room for a loaded machine. They are past the
// bound of what is stored, which ReceivedClassList tests.
TEST_F(SimappProject, ManyDescriptionsKeepTheTimeLimit)
{
    writeProject(VQSIMAPP_PATH " --hostile many-classes", "trace('started');\npause(600000);\n");
    EXPECT_EQ(run("-t 20"), 8) << out();
    EXPECT_TRUE(printed("Execution time out. Terminating...")) << out();
    EXPECT_LT(seconds, 45) << out();
    EXPECT_TRUE(launchedGone());
}

// Regression: two hundred thousand descriptions, a connect message of 31 MB, held the main loop for
// most of a minute while they merged, so a time limit of 10 s ended the run at 55 s. The list is
// past the bound and not stored; 14 s leave room for a loaded machine. The sanitizer build takes
// seconds more to build and read the message, and was minutes late before.
TEST_F(SimappProject, DescriptionsPastTheBoundAreNotStoredAndTheTimeLimitHolds)
{
    writeProject(VQSIMAPP_PATH " --hostile many-classes --class-count 200000", "trace('started');\npause(600000);\n");
    EXPECT_EQ(run("-t 10"), 8) << out();
    EXPECT_LT(seconds, addressSanitizer ? 60 : 14) << out();
    EXPECT_TRUE(printed("Class descriptions not stored: more than 10000 descriptions or 16 MB received.\n")) << out();
    EXPECT_TRUE(printed("s.vqs(1) started\n")) << out();
    EXPECT_TRUE(printed("Execution time out. Terminating...")) << out();
    EXPECT_FALSE(std::filesystem::exists(dir / "classinfo" / "_cachedClassInfo.xml"));
    EXPECT_TRUE(launchedGone());
}

} // namespace
