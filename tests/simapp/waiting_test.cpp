// Waiting on a component that is not there: a property read in the condition fails at every poll,
// and the error limit ends the run as such.

#include "simapp_project.h"

namespace {

using namespace simapptest;

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(SimappProject, ErrorLimitEndsAWaitOnAMissingComponentsProperty)
{
    writeProject(VQSIMAPP_PATH, "waitfor FlexPanel('Welcome') => visible;\ntrace('after the wait');\n");
    EXPECT_EQ(run("-e 3"), 9) << out();
    EXPECT_EQ(count(out(), "s.vqs(1) Cannot get property visible, Component not found"), 3u) << out();
    EXPECT_TRUE(printed("Error limit exceed. Terminating...")) << out();
    EXPECT_FALSE(printed("after the wait")) << out();
    EXPECT_TRUE(launchedGone());
}

} // namespace
