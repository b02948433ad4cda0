// The shipped demo and failing projects: what their runs print, what their reports hold, their
// results pages, and the class descriptions that the simulated application brings.
#include "demo/demo_fixture.h"
#include "support/report_conversion.h"

namespace {

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}


} // namespace

TEST_F(DemoRun, DemoPassesWithItsActionsAndVerifications)
{
    ASSERT_EQ(run("-b -p demo.vqp -r -ox report.xml"), 0) << out();
    EXPECT_TRUE(printed("Agent connection accepted. Application id=" + appId + "\n")) << out();
    EXPECT_TRUE(printed("scripts/login.vqs(5) LoginForm(\"Login\")->FlexTextInput(\"userName\")=>input(\"alice\")\n"))
        << out();
    EXPECT_TRUE(printed("Verification passed: status => text is equal to \"Welcome, alice\"")) << out();
    EXPECT_FALSE(printed("failed:")) << out();

    const std::string xml = report();
    EXPECT_NE(xml.find("<Summary scripts=\"4\""), std::string::npos) << xml;
    EXPECT_EQ(count(xml, "errors=\"0\""), 6u) << xml; // the summary, the group and its four scripts
    EXPECT_EQ(count(xml, "Type=\"Error\""), 0u) << xml;
    EXPECT_GE(count(xml, "Type=\"Action\""), 10u) << xml;
    // Four logins of the data file, each checked, besides the other scripts' checks.
    EXPECT_GE(count(xml, "Message=\"Verification passed: "), 20u) << xml;

    ASSERT_EQ(convertReport(project), 0);
    EXPECT_NE(readFile(project / "report.html").find("demo.vqp"), std::string::npos);
    // The scripts name the form by the custom class that the application described in its handshake.
    EXPECT_NE(readFile(project / "classinfo" / "_cachedClassInfo.xml").find("<ClassInfo Name=\"LoginForm\""),
              std::string::npos);
    EXPECT_TRUE(simappsGone());
}

TEST_F(DemoRun, FailingProjectReportsItsFailureAndItsRefusedAction)
{
    ASSERT_EQ(run("-b -p failing.vqp -r -ox report.xml"), 5) << out();
    EXPECT_TRUE(printed("scripts/failing.vqs(4) Verification failed: status => text is not equal to expected value "
                        "\"Welcome, bob\", it is actually equal to \"Welcome, alice\"\n"))
        << out();
    EXPECT_TRUE(printed("scripts/failing.vqs(6) Action failed: click, ")) << out();
    EXPECT_TRUE(printed("scripts/failing.vqs(7) the script goes on after both failures\n")) << out();

    const std::string xml = report();
    EXPECT_EQ(count(xml, "Type=\"Error\" Line=\"4\""), 1u) << xml;
    EXPECT_EQ(count(xml, "Type=\"Error\" Line=\"6\""), 1u) << xml;
    EXPECT_NE(xml.find("<Script name=\"scripts/failing.vqs\" time=\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("errors=\"2\""), std::string::npos) << xml;

    ASSERT_EQ(convertReport(project), 0);
    const std::string page = readFile(project / "report.html");
    EXPECT_NE(page.find("Action failed: click, "), std::string::npos);
    EXPECT_NE(page.find("Verification failed: status =&gt; text"), std::string::npos);
    EXPECT_TRUE(simappsGone());
}
