// The run filter: group marks after enabling and disabling, saving and loading.
#include "project_test_util.h"

#include "vqprojectfilter.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>

namespace {

// root: All{ Smoke{ a.vqs, b.vqs }, Only{ Inner{ c.vqs } }, Empty{} }, top.vqs
class FilterTest : public ::testing::Test {
protected:
    // Siblings are added in the order of the sketch above; the saved list numbers scripts by that
    // order, so inserting a node in the middle shifts the expected numbers.
    void SetUp() override
    {
        project.create();
        root = project.getRootNode();
        all = root.addGroup(L"All");
        smoke = all.addGroup(L"Smoke");
        a = smoke.addScript(wxFileName(L"a.vqs"));
        b = smoke.addScript(wxFileName(L"b.vqs"));
        only = all.addGroup(L"Only");
        inner = only.addGroup(L"Inner");
        c = inner.addScript(wxFileName(L"c.vqs"));
        empty = all.addGroup(L"Empty");
        top = root.addScript(wxFileName(L"top.vqs"));
    }

    // 1 enabled, 2 disabled, 3 mixed, 0 in both sets (never right).
    int mark(const VqProjectNode& node) const
    {
        // Enabled is the absence of a mark: a node found in neither set reads as 1, so a fresh
        // filter gives 1 for the whole tree.
        const bool disabled = filter.disabledNodes.contains(node);
        const bool mixed = filter.mixedGroups.contains(node);
        return disabled && mixed ? 0 : mixed ? 3 : disabled ? 2 : 1;
    }

    // The subtree is marked first, then the ancestors, because markParent works out a group's
    // state from the marks its children already carry. Passing false starts at the node's parent;
    // true would start at the node itself.
    void disable(VqProjectNode node)
    {
        filter.disableRecusive(node);
        filter.markParent(node, false);
    }
    void enable(VqProjectNode node)
    {
        filter.enableRecusive(node);
        filter.markParent(node, false);
    }

    // The marks of every group, and every group's mark again after recomputing from the scripts.
    std::vector<int> groupMarks() const
    {
        std::vector<int> marks;
        // This order gives the positions in the expected vectors. {3, 3, 2, 1, 1, 1} reads as root
        // and All mixed, Smoke disabled, and Only, Inner and Empty enabled.
        for (const VqProjectNode* g : {&root, &all, &smoke, &only, &inner, &empty})
            marks.push_back(mark(*g));
        return marks;
    }
    // Checks that step-by-step marking and a full pass over the tree agree. Only mixedGroups is
    // emptied before the pass; disabledNodes stays as its input.
    void expectMarksAsRecomputed()
    {
        const std::vector<int> before = groupMarks();
        // The copy puts the step-by-step state back at the end, so the calling test goes on from
        // its own marks and not from the recomputed ones.
        VqProjectFilter copy = filter;
        filter.mixedGroups.clear();
        filter.calcFoldersDisabledStates(root);
        EXPECT_EQ(groupMarks(), before);
        filter = copy;
    }

    VqProject project;
    VqProjectFilter filter;
    VqProjectNode root, all, smoke, a, b, only, inner, c, empty, top;
};

TEST_F(FilterTest, DisablingScriptsMarksTheGroupsAbove)
{
    // With a off and b still on, Smoke is mixed, and a mixed child makes each group above it mixed
    // as well.
    disable(a);
    EXPECT_EQ(mark(a), 2);
    EXPECT_EQ(groupMarks(), (std::vector<int>{3, 3, 3, 1, 1, 1}));
    expectMarksAsRecomputed();
    // Smoke now has no enabled script and turns from 3 to 2. All keeps 3, because Only and Empty
    // still count as enabled.
    disable(b);
    EXPECT_EQ(groupMarks(), (std::vector<int>{3, 3, 2, 1, 1, 1}));
    disable(c);
    // Inner's only child is disabled, and Only follows it.
    EXPECT_EQ(groupMarks(), (std::vector<int>{3, 3, 2, 2, 2, 1}));
    expectMarksAsRecomputed();
}

TEST_F(FilterTest, EnablingScriptsOfADisabledGroup)
{
    // Disabling a group marks the scripts inside it too, which is why enabling a alone leaves
    // Smoke mixed: b still carries its own mark.
    disable(smoke);
    EXPECT_EQ(groupMarks(), (std::vector<int>{3, 3, 2, 1, 1, 1}));
    enable(a);
    EXPECT_EQ(groupMarks(), (std::vector<int>{3, 3, 3, 1, 1, 1}));
    enable(b);
    EXPECT_EQ(groupMarks(), (std::vector<int>{1, 1, 1, 1, 1, 1}));
    // Marks of 1 are not enough here: both sets must be empty, so no entry for a node outside the
    // six listed groups may be left behind.
    EXPECT_EQ(filter.disabledNodes.size(), 0);
    EXPECT_EQ(filter.mixedGroups.size(), 0);
}

TEST_F(FilterTest, DisableAllButOne)
{
    disable(root);
    // The empty group counts as enabled, so All and the root stay mixed.
    EXPECT_EQ(groupMarks(), (std::vector<int>{3, 3, 2, 2, 2, 1}));
    EXPECT_EQ(mark(top), 2);
    // One enabled script turns Smoke from disabled to mixed, while Only and Inner, on another
    // branch, keep 2.
    enable(b);
    EXPECT_EQ(groupMarks(), (std::vector<int>{3, 3, 3, 2, 2, 1}));
    expectMarksAsRecomputed();
    enable(root);
    EXPECT_EQ(filter.disabledNodes.size(), 0);
    EXPECT_EQ(filter.mixedGroups.size(), 0);
}

TEST_F(FilterTest, DisableRecursiveStatesOfEmptyGroups)
{
    // The return value uses the same codes as mark(). An empty group holds nothing that can be
    // disabled, so it stays at 1 and gets no entry.
    EXPECT_EQ(filter.disableRecusive(empty), 1);
    EXPECT_EQ(mark(empty), 1);
    // The state of an empty group carries upwards: Holder contains just Nothing, which reports 1,
    // so Holder is 1 as well.
    VqProjectNode holder = root.addGroup(L"Holder");
    holder.addGroup(L"Nothing");
    EXPECT_EQ(filter.disableRecusive(holder), 1);
    EXPECT_EQ(mark(holder), 1);
    // The script reports 2 and the empty group 1; children that differ make the group 3.
    VqProjectNode mixed = root.addGroup(L"Mixed");
    mixed.addScript(wxFileName(L"m.vqs"));
    mixed.addGroup(L"Hollow");
    EXPECT_EQ(filter.disableRecusive(mixed), 3);
    EXPECT_EQ(mark(mixed), 3);
    EXPECT_EQ(filter.disableRecusive(a), 2);
}

TEST_F(FilterTest, MarkParentOfTheRootAndOfAGroupItself)
{
    EXPECT_FALSE(filter.markParent(root, false));
    // Inserting straight into the set skips the update of the groups above, so Smoke has no mark
    // until markParent is asked to look at it.
    filter.disabledNodes.insert(a);
    filter.disabledNodes.insert(b);
    EXPECT_TRUE(filter.markParent(smoke, true));
    EXPECT_EQ(mark(smoke), 2);
    // The result tells whether a mark changed. Smoke is already disabled from the call before, so
    // the second call has nothing to do.
    EXPECT_FALSE(filter.markParent(smoke, true));
    EXPECT_FALSE(filter.markParent(VqProjectNode(), false));
    // A null node is accepted by both calls and must not end up in the set as an entry of its own.
    filter.disableRecusive(VqProjectNode());
    filter.enableRecusive(VqProjectNode());
    EXPECT_FALSE(filter.disabledNodes.contains(VqProjectNode()));
}

TEST_F(FilterTest, SavedScriptsAreNumberedInTreeOrderAndReloaded)
{
    TempDir tmp;
    // The scripts are disabled in the reverse of their tree order, so the numbering checked below
    // can't simply follow the order of the calls.
    disable(b);
    disable(a);
    disable(inner); // a group whose scripts are all disabled is stored through its scripts
    {
        wxFileConfig config(wxString(), wxString(), wx(tmp / "p.vqw"), wxString(), wxCONFIG_USE_LOCAL_FILE);
        config.SetPath(L"/ProjectView");
        filter.saveDisabledScripts(&config, root);
        ASSERT_TRUE(config.Flush());
    }
    const std::string text = readFile(tmp / "p.vqw");
    // The exact text is compared: the disabled groups Smoke, Only and Inner get no lines, since
    // their marks can be worked out again from the scripts.
    EXPECT_EQ(text, "[ProjectView]\n[ProjectView/DisabledScripts]\n1=//All//Smoke//a.vqs\n2=//All//Smoke//b.vqs\n"
                    "3=//All//Only//Inner//c.vqs\n");

    VqProject reopened;
    project.dir = wx(tmp.path); // the scripts lie beside the project
    ASSERT_TRUE(project.save(wx(tmp / "p.vqp")));
    // The reopened project has its own elements, so the handles from SetUp don't match its nodes.
    // Nodes are looked up by hierarchy path from here on.
    ASSERT_TRUE(reopened.open(wx(tmp / "p.vqp")));
    wxFileInputStream in(wx(tmp / "p.vqw"));
    wxFileConfig config(in);
    config.SetPath(L"/ProjectView");
    VqProjectFilter loaded;
    loaded.mixedGroups.insert(reopened.getRootNode()); // loading replaces whatever was there
    Omrel::Containers::Map<wxString, VqProjectNode> cache;
    VqProjectNode reopenedRoot = reopened.getRootNode();
    reopenedRoot.createHierarchyCache(cache);
    loaded.loadDisabledScripts(&config, reopenedRoot, cache);
    // Loading reads from the DisabledScripts group below the current path and has to leave the
    // config's path where the caller set it.
    EXPECT_EQ(config.GetPath(), wxString("/ProjectView"));

    auto find = [&](const wchar_t* path) {
        VqProjectNode node;
        EXPECT_TRUE(cache.find(path, node)) << wxString(path);
        return node;
    };
    EXPECT_TRUE(loaded.disabledNodes.contains(find(L"//All//Smoke//a.vqs")));
    EXPECT_TRUE(loaded.disabledNodes.contains(find(L"//All//Smoke")));
    EXPECT_TRUE(loaded.disabledNodes.contains(find(L"//All//Only")));
    EXPECT_TRUE(loaded.mixedGroups.contains(find(L"//All")));
    EXPECT_TRUE(loaded.mixedGroups.contains(reopenedRoot));
    EXPECT_FALSE(loaded.disabledNodes.contains(find(L"//top.vqs")));
    // Six entries are the scripts a, b and c plus the groups Smoke, Inner and Only. The two mixed
    // ones are All and the root.
    EXPECT_EQ(loaded.disabledNodes.size(), 6);
    EXPECT_EQ(loaded.mixedGroups.size(), 2);
}

TEST_F(FilterTest, OlderTabFormIsReadAndUnknownPathsSkipped)
{
    wxFileInputStream in(wx(fixture("older_filter.vqw")));
    wxFileConfig config(in);
    config.SetPath(L"/ProjectView");
    Omrel::Containers::Map<wxString, VqProjectNode> cache;
    root.createHierarchyCache(cache);
    // The fixture's first entry names a.vqs in the older form; a renamed script and a group's
    // path are skipped.
    a.setName(L"tests/login.vqs");
    // The cache is keyed by path text, so after the rename it must be filled again before a can be
    // found under its new path.
    root.createHierarchyCache(cache);
    filter.loadDisabledScripts(&config, root, cache);
    EXPECT_TRUE(filter.disabledNodes.contains(a));
    EXPECT_EQ(filter.disabledNodes.size(), 1);
    EXPECT_EQ(groupMarks(), (std::vector<int>{3, 3, 3, 1, 1, 1}));
    expectMarksAsRecomputed();
}

TEST_F(FilterTest, MissingListLeavesEverythingEnabled)
{
    wxStringInputStream in("[ProjectView]\nOther=1\n");
    wxFileConfig config(in);
    config.SetPath(L"/ProjectView");
    Omrel::Containers::Map<wxString, VqProjectNode> cache;
    root.createHierarchyCache(cache);
    // A mark set beforehand shows that loading clears the old state even when the config has no
    // list to replace it with.
    filter.disabledNodes.insert(a);
    filter.loadDisabledScripts(&config, root, cache);
    EXPECT_EQ(filter.disabledNodes.size(), 0);
    EXPECT_EQ(filter.mixedGroups.size(), 0);
    // Looking for the list must not create an empty DisabledScripts group as a side effect.
    EXPECT_FALSE(config.HasGroup(L"DisabledScripts"));
}

} // namespace
