// Walking a project's scripts through a provider.
#include "project_test_util.h"

#include "vqprojectdp.h"

#include <gtest/gtest.h>

namespace {

// Disables the scripts whose node name is in names, so a test chooses which ones the provider's
// walk has to pass over.
class SkipNamed : public VqProjectDPBase {
public:
    SkipNamed(VqProject* project, std::vector<wxString> names) : VqProjectDPBase(project), names(std::move(names)) {}
    bool isScriptDisabled(VqProjectNode node) const override
    {
        return std::find(names.begin(), names.end(), node.getName()) != names.end();
    }
    std::vector<wxString> names;
};

std::vector<std::string> walk(const VqProjectDPBase& provider)
{
    std::vector<std::string> names;
    // A null node ends the walk, also when the first script is already null, which gives an empty
    // list.
    for (VqProjectNode n = provider.getFirstScript(); !n.isNull(); n = provider.getNextScript(n))
        names.push_back(n.getName().ToStdString());
    return names;
}

TEST(ProjectProvider, WalksEnabledScriptsInTreeOrder)
{
    VqProject project;
    project.create();
    VqProjectNode root = project.getRootNode();
    // Two nested groups without a script stand first, so the walk must leave a barren branch
    // before it finds 1.vqs.
    root.addGroup(L"Empty").addGroup(L"Deeper");
    VqProjectNode g = root.addGroup(L"G");
    g.addScript(wxFileName(L"1.vqs"));
    g.addGroup(L"H").addScript(wxFileName(L"2.vqs"));
    root.addScript(wxFileName(L"3.vqs"));

    EXPECT_EQ(walk(VqProjectDPBase(&project)), (std::vector<std::string>{"1.vqs", "2.vqs", "3.vqs"}));
    // With 1.vqs and 3.vqs disabled, getFirstScript must move on to 2.vqs, and getNextScript must
    // then end in a null node instead of giving 3.vqs.
    EXPECT_EQ(walk(SkipNamed(&project, {L"1.vqs", L"3.vqs"})), (std::vector<std::string>{"2.vqs"}));
    EXPECT_TRUE(walk(SkipNamed(&project, {L"1.vqs", L"2.vqs", L"3.vqs"})).empty());
    EXPECT_TRUE(VqProjectDPBase(nullptr).getFirstScript().isNull());
}

TEST(ProjectProvider, ProjectWithoutScriptsHasNoFirstScript)
{
    VqProject project;
    project.create();
    project.getRootNode().addGroup(L"A").addGroup(L"B");
    EXPECT_TRUE(VqProjectDPBase(&project).getFirstScript().isNull());
}

} // namespace
