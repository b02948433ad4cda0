/*
 * Checks how the project tree turns nodes, expansion and the script filter into rows and icons.
 * All tests but the first start from showProject, then change the filter, the sets or the project
 * itself, and either rebuild with reDraw or refresh icons in place. Results are read back by label
 * path through outline, item, node and icon. The filter and the tree keep separate state, so a
 * filter change shows in an icon only after a refresh or rebuild.
 */
#include "project_view_fixture.h"

// Image-list entries, named for reading.
enum {
    // These numbers are compared directly with what icon returns, so they must follow the tree's
    // image list. The partly icons stand for a mix of enabled and disabled content.
    rootClosed = 1, rootOpen = 2, rootOpenDisabled = 4, rootOpenPartly = 6,
    groupClosed = 7, groupOpen = 8, groupClosedDisabled = 9, groupOpenDisabled = 10, groupClosedPartly = 11,
    groupOpenPartly = 12, page = 13, pageDisabled = 14,
};

TEST_F(ProjectViewTest, ANewProjectShowsOneSelectedClosedRootUntilItHasChildren)
{
    ASSERT_TRUE(project.create());
    tree->setRoot(project.getRootNode());
    EXPECT_EQ(outline(), std::vector<std::string>{"New Project"});
    EXPECT_EQ(tree->GetSelection(), tree->GetRootItem());
    EXPECT_EQ(icon({}), rootClosed);
    EXPECT_FALSE(tree->expandedGroups.contains(project.getRootNode()));

    ASSERT_FALSE(project.getRootNode().addGroup("G").isNull());
    // The project has the group at once, but the tree has no item for it until this rebuild, and
    // Expand does nothing on an item without children.
    tree->reDraw();
    tree->Expand(tree->GetRootItem());
    EXPECT_EQ(icon({}), rootOpen);
    EXPECT_EQ(icon({"G"}), groupClosed);
}

TEST_F(ProjectViewTest, AProjectShowsInProjectOrderWithTheRootExpandedAndSelected)
{
    showProject();
    // Two spaces stand for one level. The outline lists closed groups' children too: login.vqs is
    // here although Login is not expanded.
    const std::vector<std::string> expected = {"fixture",  "  Login",  "    login.vqs", "    logout.vqs",
                                               "  Orders", "    Nested", "      deep.vqs", "    orders.vqs",
                                               "  Empty",  "  top.vqs"};
    EXPECT_EQ(outline(), expected);
    EXPECT_TRUE(tree->IsExpanded(tree->GetRootItem()));
    EXPECT_FALSE(tree->IsExpanded(item({"Login"})));
    EXPECT_EQ(tree->GetSelection(), tree->GetRootItem());
    EXPECT_EQ(icon({}), rootOpen);
    EXPECT_EQ(icon({"Login"}), groupClosed);
    EXPECT_EQ(icon({"Login", "login.vqs"}), page);
    EXPECT_EQ(tree->getNode(item({"Orders", "Nested"})), project.getRootNode().findSubNode("Orders").findSubNode("Nested"));
    EXPECT_TRUE(tree->getNode(wxTreeItemId()).isNull());
}

// Every script disabled, then one enabled inside a nested group: its ancestors turn partly disabled,
// the groups beside them stay disabled.
TEST_F(ProjectViewTest, IconsWhenEveryScriptIsDisabledAndWithOneEnabled)
{
    showProject();
    // Orders is opened and Login left closed so that both the open and the closed variants of the
    // group icons are met below.
    tree->Expand(item({"Orders"}));
    tree->filter.disableRecusive(project.getRootNode());
    tree->refreshTreeIcons(tree->GetRootItem());
    EXPECT_EQ(icon({"Empty"}), groupClosed) << "an empty group counts as enabled";
    EXPECT_EQ(icon({}), rootOpenPartly) << "so the root holds an enabled group";
    // The empty group has to go before the root can be wholly disabled. The order matters: the
    // node leaves the sets and the tree drops its items while the node still exists, and only then
    // is it removed.
    VqProjectNode empty = node({"Empty"});
    tree->removeItemFromSets(empty);
    tree->DeleteAllItems();
    empty.remove();
    // With Empty gone the root holds nothing enabled, so its state has to be worked out again
    // before the rebuild picks its icon.
    tree->filter.calcFoldersDisabledStates(project.getRootNode());
    tree->reDraw();
    EXPECT_EQ(icon({}), rootOpenDisabled);
    EXPECT_EQ(icon({"Login"}), groupClosedDisabled);
    EXPECT_EQ(icon({"Orders"}), groupOpenDisabled);
    EXPECT_EQ(icon({"Orders", "Nested"}), groupClosedDisabled);
    EXPECT_EQ(icon({"Orders", "Nested", "deep.vqs"}), pageDisabled);
    EXPECT_EQ(icon({"top.vqs"}), pageDisabled);

    const VqProjectNode deep = node({"Orders", "Nested", "deep.vqs"});
    tree->filter.enableRecusive(deep);
    // Enabling reaches the node and what lies below it; this step carries the change up to the
    // groups above.
    tree->filter.markParent(deep, false);
    tree->refreshTreeItemParentsIcons(item({"Orders", "Nested", "deep.vqs"}));
    EXPECT_EQ(icon({"Orders", "Nested", "deep.vqs"}), page);
    // Nested holds deep.vqs alone, so it is now wholly enabled, while Orders still has the
    // disabled orders.vqs and is mixed.
    EXPECT_EQ(icon({"Orders", "Nested"}), groupClosed);
    EXPECT_EQ(icon({"Orders"}), groupOpenPartly);
    EXPECT_EQ(icon({}), rootOpenPartly);
    EXPECT_EQ(icon({"Login"}), groupClosedDisabled);

    tree->Expand(item({"Login"}));
    tree->filter.enableRecusive(node({"Login", "login.vqs"}));
    tree->filter.markParent(node({"Login", "login.vqs"}), false);
    tree->refreshTreeIcons(item({"Login"}));
    EXPECT_EQ(icon({"Login"}), groupOpenPartly);
    EXPECT_EQ(icon({"Login", "logout.vqs"}), pageDisabled);
    tree->Collapse(item({"Login"}));
    // Collapsing swaps the open icon for the closed one by itself, with no refresh call.
    EXPECT_EQ(icon({"Login"}), groupClosedPartly);
    saveScreenshot(frame, "project_tree_icons");
}

// The subtree walk must stop at its start: the icons after it are left as they were.
TEST_F(ProjectViewTest, RefreshingASubtreeTouchesOnlyThatSubtree)
{
    showProject();
    tree->filter.disableRecusive(project.getRootNode());
    // The whole project is disabled but just Orders is refreshed, so an icon that still looks
    // enabled marks an item the walk did not touch.
    tree->refreshTreeIcons(item({"Orders"}));
    EXPECT_EQ(icon({"Orders"}), groupClosedDisabled);
    EXPECT_EQ(icon({"Orders", "Nested"}), groupClosedDisabled);
    EXPECT_EQ(icon({"Orders", "orders.vqs"}), pageDisabled);
    EXPECT_EQ(icon({"top.vqs"}), page);
    EXPECT_EQ(icon({"Login"}), groupClosed);
    EXPECT_EQ(icon({}), rootOpen);

    // This is the root's last child, so a walk that went on past its start would climb to the root
    // and change its icon.
    tree->refreshTreeIcons(item({"top.vqs"}));
    EXPECT_EQ(icon({"top.vqs"}), pageDisabled);
    EXPECT_EQ(icon({}), rootOpen) << "a start without children is the whole walk";
}

TEST_F(ProjectViewTest, ExpandingAndCollapsingAGroupIsRememberedAndSurvivesARebuild)
{
    showProject();
    tree->Expand(item({"Orders"}));
    tree->Expand(item({"Orders", "Nested"}));
    EXPECT_EQ(icon({"Orders", "Nested"}), groupOpen);
    tree->Collapse(item({"Orders"}));
    EXPECT_EQ(icon({"Orders"}), groupClosed);
    EXPECT_TRUE(tree->expandedGroups.contains(node({"Orders", "Nested"}))) << "kept while its parent is closed";

    // The rebuild finds the item to select from this node. Orders was collapsed above, so showing
    // the selection has to open it again.
    tree->selectedNode = node({"Orders", "Nested", "deep.vqs"});
    tree->reDraw();
    EXPECT_TRUE(tree->IsExpanded(tree->GetRootItem()));
    EXPECT_TRUE(tree->IsExpanded(item({"Orders", "Nested"})));
    EXPECT_EQ(tree->GetSelection(), item({"Orders", "Nested", "deep.vqs"}));
    EXPECT_TRUE(tree->IsExpanded(item({"Orders"}))) << "the selection is made visible";
}

TEST_F(ProjectViewTest, ARebuildWhoseSelectedNodeWasRemovedSelectsNothing)
{
    showProject();
    VqProjectNode login = node({"Login"});
    tree->selectedNode = login;
    tree->firstVisibleNode = login;
    tree->removeItemFromSets(login);
    tree->DeleteAllItems();
    login.remove();
    tree->reDraw();
    EXPECT_FALSE(tree->selectedItem.IsOk());
    EXPECT_FALSE(tree->firstVisibleItem.IsOk());
    EXPECT_EQ(tree->GetSelection(), tree->GetRootItem()) << "only the control's own choice of a new root";
    EXPECT_FALSE(item({"Login"}).IsOk());
}

// Nodes about to be freed must leave every set, the ones below them too, and nothing else may.
TEST_F(ProjectViewTest, RemovingFromTheSetsTakesTheNodeAndEverythingBelowIt)
{
    showProject();
    tree->Expand(item({"Orders"}));
    tree->Expand(item({"Orders", "Nested"}));
    tree->Expand(item({"Login"}));
    tree->filter.disableRecusive(project.getRootNode());
    // Login serves as the contrast: it is expanded, and mixed because login.vqs is enabled and
    // logout.vqs is not.
    tree->filter.enableRecusive(node({"Login", "login.vqs"}));
    tree->filter.markParent(node({"Login", "login.vqs"}), false);
    const VqProjectNode orders = node({"Orders"});
    const VqProjectNode nested = node({"Orders", "Nested"});
    tree->removeItemFromSets(orders);
    // The nodes are still in the project, as only the sets were cleared, so they can be looked up
    // by path here.
    for (const VqProjectNode& gone : {orders, nested, node({"Orders", "Nested", "deep.vqs"}),
                                      node({"Orders", "orders.vqs"})}) {
        EXPECT_FALSE(tree->filter.disabledNodes.contains(gone)) << gone.getName();
        EXPECT_FALSE(tree->filter.mixedGroups.contains(gone)) << gone.getName();
        EXPECT_FALSE(tree->expandedGroups.contains(gone)) << gone.getName();
    }
    EXPECT_TRUE(tree->filter.disabledNodes.contains(node({"top.vqs"})));
    EXPECT_TRUE(tree->filter.disabledNodes.contains(node({"Login", "logout.vqs"})));
    EXPECT_TRUE(tree->filter.mixedGroups.contains(node({"Login"})));
    EXPECT_TRUE(tree->expandedGroups.contains(node({"Login"})));
    EXPECT_TRUE(tree->expandedGroups.contains(project.getRootNode()));
}

TEST_F(ProjectViewTest, AnEmptyGroupRememberedAsExpandedKeepsTheOpenIcon)
{
    showProject();
    // The set is filled by hand because the control does not expand an item without children; the
    // icon follows the set, not the control.
    tree->expandedGroups.insert(node({"Empty"}));
    tree->reDraw();
    EXPECT_FALSE(tree->IsExpanded(item({"Empty"})));
    EXPECT_EQ(icon({"Empty"}), groupOpen);
}

TEST_F(ProjectViewTest, ShowingNoProjectEmptiesTheTreeAndItsSets)
{
    showProject();
    // This gives each set something to lose: the root is expanded, the scripts are disabled, and
    // the root is mixed because its empty group counts as enabled.
    tree->filter.disableRecusive(project.getRootNode());
    tree->setRoot(VqProjectNode());
    EXPECT_FALSE(tree->GetRootItem().IsOk());
    EXPECT_EQ(tree->expandedGroups.size(), 0);
    EXPECT_EQ(tree->filter.disabledNodes.size(), 0);
    EXPECT_EQ(tree->filter.mixedGroups.size(), 0);
}
