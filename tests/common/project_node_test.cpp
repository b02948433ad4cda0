// Navigating and editing the project tree.
#include "project_test_util.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include <cstdint>

namespace {

// root: All{ Smoke{ a.vqs, b.vqs }, Empty{}, c.vqs }, Other{ d.vqs }, top.vqs
class ProjectTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        project.create();
        // With a folder set, script names are resolved against it and compared as paths; without
        // one they are compared as text.
        project.dir = wx(tmp.path);
        root = project.getRootNode();
        all = root.addGroup(L"All");
        smoke = all.addGroup(L"Smoke");
        a = smoke.addScript(wxFileName(L"a.vqs"));
        b = smoke.addScript(wxFileName(L"b.vqs"));
        empty = all.addGroup(L"Empty");
        c = all.addScript(wxFileName(L"c.vqs"));
        other = root.addGroup(L"Other");
        d = other.addScript(wxFileName(L"d.vqs"));
        top = root.addScript(wxFileName(L"top.vqs"));
        // Adding nodes sets the flag, so it is cleared here to let each test see just the changes
        // it makes itself.
        project.modifiedFlag = false;
    }

    std::vector<std::string> paths() { return allPaths(project); }

    // Declared before project, so it is destroyed after it: members go in reverse order.
    TempDir tmp;
    VqProject project;
    VqProjectNode root, all, smoke, a, b, empty, c, other, d, top;
};

TEST_F(ProjectTree, NavigationTable)
{
    struct Case {
        const char* what;
        VqProjectNode got;
        VqProjectNode expected;
    };
    // getNextScript walks depth first and a group starts with its own contents: Smoke gives a.
    // From b there is no sibling left, so the walk climbs to Smoke, passes Empty, which has no
    // scripts, and reaches c. From c it leaves All and enters Other to find d.
    const Case cases[] = {
        {"root parent", root.getParent(), VqProjectNode()},
        {"root child", root.getChild(), all},
        {"all parent", all.getParent(), root},
        {"a parent", a.getParent(), smoke},
        {"smoke child", smoke.getChild(), a},
        {"a next", a.getNext(), b},
        {"b next", b.getNext(), VqProjectNode()},
        {"empty child", empty.getChild(), VqProjectNode()},
        {"script child", a.getChild(), VqProjectNode()},
        {"root next script", root.getNextScript(), a},
        {"b next script", b.getNextScript(), c},
        {"empty next script", empty.getNextScript(), c},
        {"smoke next script", smoke.getNextScript(), a},
        {"c next script", c.getNextScript(), d},
        {"d next script", d.getNextScript(), top},
        {"top next script", top.getNextScript(), VqProjectNode()},
        {"all next", all.getNext(), other},
        {"null next", VqProjectNode().getNext(), VqProjectNode()},
    };
    for (const Case& k : cases) {
        // The row's label is printed on failure, since the line number is the same for every row.
        EXPECT_EQ(k.got.element, k.expected.element) << k.what;
        EXPECT_EQ(k.got.isNull(), k.expected.isNull()) << k.what;
    }
}

TEST_F(ProjectTree, KindsNamesAndHierarchyPaths)
{
    EXPECT_EQ(root.getType(), VqProjectNode::ntRoot);
    EXPECT_EQ(all.getType(), VqProjectNode::ntGroup);
    EXPECT_EQ(a.getType(), VqProjectNode::ntScript);
    EXPECT_EQ(VqProjectNode().getType(), VqProjectNode::ntNone);
    // A node needs both its element and its project to have a type; a real element without a
    // project counts as none.
    EXPECT_EQ(VqProjectNode(a.element, nullptr).getType(), VqProjectNode::ntNone);
    EXPECT_TRUE(root.isGroup() && root.isRoot() && !root.isScript());
    EXPECT_TRUE(all.isGroup() && !all.isRoot());
    EXPECT_FALSE(VqProjectNode().isGroup() || VqProjectNode().isScript() || VqProjectNode().isRoot());
    EXPECT_EQ(VqProjectNode().getName(), wxString());
    EXPECT_EQ(VqProjectNode().getHierarchyPath(), wxString());

    const std::vector<std::string> expected = {"//", "//All", "//All//Smoke", "//All//Smoke//a.vqs",
                                               "//All//Smoke//b.vqs", "//All//Empty", "//All//c.vqs",
                                               "//Other", "//Other//d.vqs", "//top.vqs"};
    // The list is in tree order, with each group before its contents. The root's own path is just
    // "//".
    EXPECT_EQ(paths(), expected);
    // A script's name is turned into a full path through the project's folder. A group has no
    // file, so its path is empty.
    EXPECT_EQ(a.getFileName().GetFullPath(), wx(tmp / "a.vqs"));
    EXPECT_EQ(all.getFileName().GetFullPath(), wxString());

    Omrel::Containers::Map<wxString, VqProjectNode> cache;
    root.createHierarchyCache(cache);
    // Ten entries: the root, the groups All, Smoke, Empty and Other, and five scripts. Groups are
    // in the cache too, so code that wants scripts must check the type.
    EXPECT_EQ(cache.size(), 10);
    VqProjectNode found;
    ASSERT_TRUE(cache.find(L"//All//Smoke//b.vqs", found));
    EXPECT_EQ(found, b);
}

TEST_F(ProjectTree, NamesAreUniqueWithinAGroup)
{
    // Group names are compared ignoring case, so "smoke" clashes with Smoke.
    EXPECT_TRUE(all.addGroup(L"smoke").isNull());
    // The full path and the roundabout "./x/../a.vqs" both lead to the a.vqs already in Smoke;
    // scripts are compared after the path is resolved, not as typed.
    EXPECT_TRUE(smoke.addScript(wxFileName(wx(tmp / "a.vqs"))).isNull());
    EXPECT_TRUE(smoke.addScript(wxFileName(L"./x/../a.vqs")).isNull());
    EXPECT_TRUE(all.addScript(wxFileName(L"Smoke")).isNull()); // a group and a script cannot share a name
    // A script can't hold a group, and the root has no siblings, so there is no place for a group
    // after it.
    EXPECT_TRUE(a.addGroup(L"X").isNull());
    EXPECT_TRUE(root.createNextGroup(L"X").isNull());
    // The new group would be a sibling of b, so its name is checked against the scripts there,
    // also when it is written as a path to the same file.
    EXPECT_TRUE(a.createNextGroup(L"b.vqs").isNull());
    EXPECT_TRUE(a.createNextGroup(L"./b.vqs").isNull());
    // None of the refused calls above may mark the project as modified.
    EXPECT_FALSE(project.modifiedFlag);

    // The group goes directly after a and not to the end of Smoke, so the order becomes a, AfterA,
    // b.
    VqProjectNode next = a.createNextGroup(L"AfterA");
    ASSERT_FALSE(next.isNull());
    EXPECT_EQ(a.getNext(), next);
    EXPECT_EQ(next.getNext(), b);
    EXPECT_TRUE(project.modifiedFlag);
}

TEST_F(ProjectTree, ScriptsOfAnUnsavedProjectCompareByTextIgnoringCase)
{
    VqProject unsaved;
    // No folder is set, so there is nothing to resolve names against. "Tests/A.vqs" and
    // "tests/a.VQS" are then the same name, whereas a project with a folder would tell them apart.
    unsaved.create();
    VqProjectNode group = unsaved.getRootNode().addGroup(L"G");
    ASSERT_FALSE(group.addScript(wxFileName(L"Tests/A.vqs")).isNull());
    EXPECT_TRUE(group.addScript(wxFileName(L"tests/a.VQS")).isNull());
    ASSERT_FALSE(group.addScript(wxFileName(L"/abs/b.vqs")).isNull());
    // Without a project folder an absolute path can't be made relative and is kept as given.
    EXPECT_EQ(group.getChild().getNext().getName(), wxString("/abs/b.vqs"));
}

TEST_F(ProjectTree, ScriptOutsideTheProjectFolderIsStoredWithDotDot)
{
    // The file lies in a folder beside the project's. The stored name climbs one level with "..",
    // and getFileName has to lead back to the same full path.
    VqProjectNode outside = root.addScript(wxFileName(wx(tmp.path.parent_path() / "lib" / "s.vqs")));
    ASSERT_FALSE(outside.isNull());
    EXPECT_EQ(outside.getName(), wxString("../lib/s.vqs"));
    EXPECT_EQ(outside.getFileName().GetFullPath(), wx(tmp.path.parent_path() / "lib" / "s.vqs"));
}

TEST_F(ProjectTree, MoveTable)
{
    struct Case {
        const char* what;
        // Pointers to the fixture's handles, not copies: SetUp builds a new tree for each row and
        // reassigns the handles, and copies would still refer to the tree that was there when the
        // table was made.
        VqProjectNode* node;
        VqProjectNode* target;
        bool result;
        std::vector<std::string> after; // empty: unchanged
    };
    const std::vector<std::string> unchanged;
    // Three rules are covered: the root stays put, a group can't go into itself at whatever depth,
    // and a move that would change nothing is refused. On success, a script as target means the
    // place before it, as d lands before b, and a group as target means its end, as Smoke lands
    // after top.vqs.
    const Case cases[] = {
        {"root", &root, &all, false, unchanged},
        {"onto itself", &a, &a, false, unchanged},
        {"onto its own group", &a, &smoke, false, unchanged},
        {"group onto its direct child", &smoke, &a, false, unchanged},
        {"group onto a script two levels inside", &all, &a, false, unchanged},
        {"group onto a group inside it", &all, &empty, false, unchanged},
        {"script onto a script of another group",
         &d,
         &b,
         true,
         {"//", "//All", "//All//Smoke", "//All//Smoke//a.vqs", "//All//Smoke//d.vqs", "//All//Smoke//b.vqs",
          "//All//Empty", "//All//c.vqs", "//Other", "//top.vqs"}},
        {"script onto a group",
         &top,
         &empty,
         true,
         {"//", "//All", "//All//Smoke", "//All//Smoke//a.vqs", "//All//Smoke//b.vqs", "//All//Empty",
          "//All//Empty//top.vqs", "//All//c.vqs", "//Other", "//Other//d.vqs"}},
        {"group onto the root",
         &smoke,
         &root,
         true,
         {"//", "//All", "//All//Empty", "//All//c.vqs", "//Other", "//Other//d.vqs", "//top.vqs", "//Smoke",
          "//Smoke//a.vqs", "//Smoke//b.vqs"}},
    };
    for (const Case& k : cases) {
        // Called by hand because the framework runs it once per test, not per row. Every move thus
        // starts from the full tree with the modified flag cleared.
        SetUp();
        const std::vector<std::string> before = paths();
        EXPECT_EQ(k.node->moveTo(*k.target), k.result) << k.what;
        EXPECT_EQ(paths(), k.after.empty() ? before : k.after) << k.what;
        // The flag must follow the result: set by a successful move, left alone by a refused one.
        EXPECT_EQ(project.modifiedFlag, k.result) << k.what;
    }
}

TEST_F(ProjectTree, MoveRefusesANameTheDestinationHolds)
{
    // Other gets a script whose name differs from the one in Smoke by case alone.
    VqProjectNode clash = other.addScript(wxFileName(L"A.vqs"));
    project.modifiedFlag = false;
    // In a saved project scripts compare by path: a.vqs and A.vqs differ.
    EXPECT_TRUE(clash.moveTo(b));
    // Groups differ from scripts here: their names ignore case, so SMOKE can't enter All, which
    // already holds Smoke.
    VqProjectNode smokeInOther = other.addGroup(L"SMOKE");
    EXPECT_FALSE(smokeInOther.moveTo(all));
    // Within its own group a node may move before a sibling.
    EXPECT_TRUE(b.moveTo(a));
    EXPECT_EQ(smoke.getChild(), b);
}

TEST_F(ProjectTree, MoveDownSwapsWithTheNextSibling)
{
    // b is the last child of Smoke and the root has no siblings, so neither has anything to swap
    // with, and the project stays unmodified.
    EXPECT_FALSE(b.moveDown());
    EXPECT_FALSE(root.moveDown());
    EXPECT_FALSE(project.modifiedFlag);
    // After the swap the same handles still refer to the same nodes; only the order changed, from
    // a, b to b, a.
    EXPECT_TRUE(a.moveDown());
    EXPECT_EQ(smoke.getChild(), b);
    EXPECT_EQ(b.getNext(), a);
    EXPECT_TRUE(project.modifiedFlag);
}

TEST_F(ProjectTree, RemoveDeletesTheSubtreeAndNullsTheHandle)
{
    // remove() nulls the handle it is called on and no other. The members all, smoke, a, b, empty
    // and c still point to the removed elements and must not be used after this.
    VqProjectNode handle = all;
    handle.remove();
    EXPECT_TRUE(handle.isNull());
    EXPECT_EQ(paths(), (std::vector<std::string>{"//", "//Other", "//Other//d.vqs", "//top.vqs"}));
    EXPECT_TRUE(project.modifiedFlag);
    // The root can't be removed, and its handle stays valid as the sign of that.
    VqProjectNode rootCopy = root;
    rootCopy.remove();
    EXPECT_FALSE(rootCopy.isNull());
}

TEST_F(ProjectTree, RenamingChecksSiblings)
{
    wxFileName file;
    // canSetName only asks and changes nothing. When the name is free, the second argument
    // receives the full file name it would stand for.
    EXPECT_FALSE(a.canSetName(L"b.vqs", &file));
    EXPECT_TRUE(a.canSetName(L"B.vqs", &file)); // scripts of a saved project compare by exact path
    EXPECT_TRUE(a.canSetName(L"a.vqs", &file)); // its own name
    EXPECT_TRUE(a.canSetName(L"sub/new.vqs", &file));
    EXPECT_EQ(file.GetFullPath(), wx(tmp / "sub" / "new.vqs"));
    // Empty is a sibling of Smoke, and group names ignore case. The refusal must also leave the
    // modified flag alone.
    EXPECT_FALSE(smoke.setName(L"empty"));
    EXPECT_FALSE(project.modifiedFlag);
    EXPECT_TRUE(smoke.setName(L"Fast"));
    // Backslashes are turned into forward slashes before the name is stored, so the project holds
    // one form of separator.
    EXPECT_TRUE(a.setName(L"sub\\new.vqs"));
    EXPECT_EQ(a.getName(), wxString("sub/new.vqs"));
    // The single slash belongs to the script's name; levels are separated by the double one. This
    // path therefore has three levels: All, Fast and sub/new.vqs.
    EXPECT_EQ(a.getHierarchyPath(), wxString("//All//Fast//sub/new.vqs"));
    EXPECT_TRUE(project.modifiedFlag);
}

TEST_F(ProjectTree, RelativeFileNamesAreCachedUntilSaveAs)
{
    project.name = L"p";
    project.ext = L"vqp";
    // The cache is keyed by the text that was asked for and knows nothing of the folder, so code
    // that assigns project.dir directly must also clear relativeNames, as the end of this test
    // does.
    EXPECT_EQ(project.getRelativeFileName(wx(tmp / "t" / "x.vqs")), wxString("t/x.vqs"));
    EXPECT_EQ(project.getRelativeFileName(wx(tmp.path.parent_path() / "y.vqs")), wxString("../y.vqs"));
    // The answer stays for the same text even when the project's folder changes ...
    project.dir = wx(tmp / "t");
    EXPECT_EQ(project.getRelativeFileName(wx(tmp / "t" / "x.vqs")), wxString("t/x.vqs"));
    // ... until the cache is emptied.
    project.relativeNames.clear();
    EXPECT_EQ(project.getRelativeFileName(wx(tmp / "t" / "x.vqs")), wxString("x.vqs"));
}

TEST_F(ProjectTree, LoadNodesSetReadsBothFormsAndFiltersKinds)
{
    // Entry 2 is in the older form, quoted and with a tab before each level. Entry 3 names a
    // group, entry 4 a node that doesn't exist, and entry 5 repeats entry 1.
    wxStringInputStream in(
        "[List]\n1=//All//Smoke//a.vqs\n2=\"\\tAll\\tc.vqs\"\n3=//All//Smoke\n4=//missing.vqs\n5=//All//Smoke//a.vqs\n");
    wxFileConfig config(in);
    config.SetPath(L"/List");
    Omrel::Containers::Set<VqProjectNode> set;
    // The mask lets scripts through: entries 1 and 2 remain, the group is filtered out, the
    // unknown path is skipped and the repeat adds nothing, which leaves two.
    project.loadNodesSet(&config, set, nullptr, VqProjectNode::ntScript);
    EXPECT_EQ(set.size(), 2);
    EXPECT_TRUE(set.contains(a));
    EXPECT_TRUE(set.contains(c));
    // Kinds are combined as bits. With groups allowed, entry 3 now counts as well, so a, c and
    // Smoke make three.
    project.loadNodesSet(&config, set, nullptr, VqProjectNode::ntScript | VqProjectNode::ntGroup);
    EXPECT_EQ(set.size(), 3);
    EXPECT_TRUE(set.contains(smoke));
}

TEST_F(ProjectTree, NamesWithDollarSignsAreNotExpanded)
{
    VqProjectNode dollar = root.addScript(wxFileName(L"$HOME.vqs"));
    // wxConfig expands environment variables in the values it reads by default, which would
    // replace $HOME with its value and leave a path that matches no node.
    wxStringInputStream in("[List]\n1=//$HOME.vqs\n");
    wxFileConfig config(in);
    config.SetPath(L"/List");
    Omrel::Containers::Set<VqProjectNode> set;
    project.loadNodesSet(&config, set, nullptr, VqProjectNode::ntScript);
    EXPECT_TRUE(set.contains(dollar));
    // Expansion has to be off while the list is read, and the setting must be back on afterwards,
    // as other users of the same config may rely on it.
    EXPECT_TRUE(config.IsExpandingEnvVars());
}

TEST_F(ProjectTree, EqualPathsMapToTheLaterNode)
{
    // Only a hand-edited file can hold two groups of one name.
    wxXmlNode* twin = new wxXmlNode(wxXML_ELEMENT_NODE, L"Group");
    twin->AddAttribute(L"Label", L"All");
    // appendChild puts the element in directly, past the name check that makes addGroup refuse a
    // second All.
    root.appendChild(twin);
    Omrel::Containers::Map<wxString, VqProjectNode> cache;
    root.createHierarchyCache(cache);
    VqProjectNode found;
    ASSERT_TRUE(cache.find(L"//All", found));
    // The later node replaces the earlier one under the same key, so the first All can't be
    // reached by path through this cache.
    EXPECT_EQ(found.element, twin);
}

TEST(ProjectNodeOrder, WholePointerDecidesTheOrder)
{
    // Element addresses that differ only above the low 32 bits; never dereferenced.
    const uintptr_t low = 0x1000;
    // The addresses are 0x1000 and 0x100001000. A comparison cut to 32 bits would see 0x1000
    // twice, take the nodes for equal and let the set drop one. The shift needs a uintptr_t wider
    // than 32 bits.
    const uintptr_t high = low + (uintptr_t{1} << 32);
    const VqProjectNode first(reinterpret_cast<wxXmlNode*>(low), nullptr);
    const VqProjectNode second(reinterpret_cast<wxXmlNode*>(high), nullptr);
    EXPECT_TRUE(first < second);
    // Exactly one direction may hold; the set relies on this to tell the two nodes apart.
    EXPECT_FALSE(second < first);
    EXPECT_FALSE(first == second);
    Omrel::Containers::Set<VqProjectNode> set;
    EXPECT_TRUE(set.insert(first));
    EXPECT_TRUE(set.insert(second));
    EXPECT_EQ(set.size(), 2);
}

TEST(ProjectNodeOrder, ProjectPointerTakesNoPart)
{
    VqProject one;
    VqProject two;
    one.create();
    // Equality looks at the element alone, so one element seen through two project pointers is one
    // node.
    EXPECT_TRUE(VqProjectNode(one.rootElement, &one) == VqProjectNode(one.rootElement, &two));
}

} // namespace
