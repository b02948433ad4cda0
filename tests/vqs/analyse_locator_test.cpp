// Completion and call tips on locators, with the shipped class descriptions: what the last part's
// application class and its ancestors offer.

#include "analyse_fixture.h"
#include "locator_fixture.h"

using namespace vqstest;

namespace {
class LocatorAnalysis : public LocatorTest {};
} // namespace

TEST_F(LocatorAnalysis, MembersBehindTheExecutionOperatorComeFromTheApplicationClass)
{
    Analysed a(L"var b = FlexButton(\"OK\");\nb => @");
    // Events and methods of the class and its ancestors, then its properties.
    EXPECT_EQ(a.kind(L"click"), VqsAutoCompleteItem::applicationMethod);
    EXPECT_EQ(a.kind(L"setFocus"), VqsAutoCompleteItem::applicationMethod);
    EXPECT_EQ(a.kind(L"automationName"), VqsAutoCompleteItem::property);
    EXPECT_EQ(a.kind(L"length"), -1);
}

TEST_F(LocatorAnalysis, ComposedLocatorTakesItsLastPartsClass)
{
    Analysed a(L"var p = FlexPanel(\"Main\") -> FlexButton(\"OK\");\np => @");
    EXPECT_EQ(a.kind(L"click"), VqsAutoCompleteItem::applicationMethod);
}

TEST_F(LocatorAnalysis, AnalysisSendsNothingToAConnectedAgent)
{
    connectAgent();
    Analysed a(L"var b = FlexButton(\"OK\");\nb => click();\nvar t = b => label;\n@");
    EXPECT_TRUE(agent.requests.empty());
    EXPECT_TRUE(a.errors().empty());
}

TEST_F(LocatorAnalysis, CallTipOfAnApplicationMethodHighlightsTheParameter)
{
    Analysed a(L"var b = FlexButton(\"OK\");\nb => mouseMove(10, @");
    EXPECT_TRUE(a.result.m_HasCallTip);
    EXPECT_NE(a.result.m_CallTip.find(L"mouseMove"), std::wstring::npos);
    EXPECT_EQ(a.highlighted(), L"localY");
}
