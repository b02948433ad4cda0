// The Project pane tree's state in a desktop file: the current format both ways, its older tab
// separators, and the version-1 format tied to the tree by its label check.
#include "project_view_fixture.h"

#include "ide/vqlabelcheck.h"
#include "ide/vqmainview.h"

#include <wx/fileconf.h>
#include <wx/sstream.h>
#include <wx/toolbar.h>

#include <map>

namespace {

// Checks saving and loading of the tree's state against configurations held in memory. The
// expected values are worked out from the live tree, so showProject must run before the helpers
// that walk it.
class ProjectStateTest : public ProjectViewTest {
protected:
    // A configuration over the text, moved to "/ProjectView" as the main window does.
    std::unique_ptr<wxFileConfig> config(const std::string& text = "")
    {
        // The configuration reads the whole stream in its constructor, so the stream may end with
        // this function.
        wxStringInputStream in(wxString::FromUTF8(text));
        auto result = std::make_unique<wxFileConfig>(in);
        result->SetPath("/ProjectView");
        return result;
    }
    // Works out the check value for the tree as it stands: the labels in tree order, without the
    // indentation that outline() adds, written in hexadecimal. The version-1 tests put it in their
    // text so that the check matches.
    std::string labelCheck() const
    {
        VqLabelCheck check;
        for (const std::string& line : outline())
            check.add(line.substr(line.find_first_not_of(' ')));
        return wxString::Format("%x", check.value).ToStdString();
    }
    // Lists the open groups in tree order, from the tree's own set and not from what the control
    // shows. Labels containing ".vqs" are taken as scripts and left out.
    std::vector<std::string> expanded() const
    {
        std::vector<std::string> names;
        for (const std::string& line : outline()) {
            const std::string label = line.substr(line.find_first_not_of(' '));
            if (label.find(".vqs") == std::string::npos && tree->expandedGroups.contains(nodeNamed(label)))
                names.push_back(label);
        }
        return names;
    }
    // Finds a node by its label alone, at any depth. Labels must be unique in the tree, since a
    // later item replaces an earlier one of the same name; an unknown label gives a default node.
    VqProjectNode nodeNamed(const std::string& label) const
    {
        std::map<std::string, VqProjectNode> byLabel;
        std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& at) {
            byLabel[tree->GetItemText(at).ToStdString()] = tree->getNode(at);
            wxTreeItemIdValue cookie;
            for (wxTreeItemId c = tree->GetFirstChild(at, cookie); c.IsOk(); c = tree->GetNextChild(at, cookie))
                walk(c);
        };
        walk(tree->GetRootItem());
        return byLabel[label];
    }
};

TEST_F(ProjectStateTest, SaveAndLoadRoundTrip)
{
    showProject();
    tree->Expand(item({"Orders"}));
    tree->Expand(item({"Orders", "Nested"}));
    tree->filter.disableRecusive(node({"Orders", "Nested", "deep.vqs"}));
    tree->filter.markParent(node({"Orders", "Nested", "deep.vqs"}), false);
    tree->filter.disableRecusive(node({"top.vqs"}));
    tree->filter.markParent(node({"top.vqs"}), false);
    tree->SelectItem(item({"Orders", "orders.vqs"}));
    const auto saved = config();
    tree->saveView(saved.get());
    // A path puts "//" before each name below the root and leaves out the root's own name, so the
    // root itself is just "//", as the next line shows.
    EXPECT_EQ(saved->Read("Selected", ""), "//Orders//orders.vqs");
    EXPECT_EQ(saved->Read("FirstVisible", ""), "//");
    EXPECT_EQ(saved->Read("DisabledScripts/1", ""), "//Orders//Nested//deep.vqs");
    EXPECT_EQ(saved->Read("DisabledScripts/2", ""), "//top.vqs");

    // Setting the root again drops the open groups except the root. Without this the checks after
    // loading could pass on state that was never cleared.
    tree->setRoot(project.getRootNode());
    ASSERT_EQ(expanded(), std::vector<std::string>{"fixture"});
    tree->loadView(saved.get(), 2);
    EXPECT_EQ(expanded(), (std::vector<std::string>{"fixture", "Orders", "Nested"}));
    // The set and the control are separate, so the control is asked as well.
    EXPECT_TRUE(tree->IsExpanded(item({"Orders", "Nested"})));
    EXPECT_FALSE(tree->IsExpanded(item({"Login"})));
    EXPECT_EQ(tree->GetSelection(), item({"Orders", "orders.vqs"}));
    EXPECT_TRUE(tree->filter.disabledNodes.contains(node({"top.vqs"})));
    EXPECT_EQ(icon({}), 6);
    // Nested has its single script disabled, while Orders still has orders.vqs enabled, hence the
    // different pictures. They show that loading also updates the groups above a disabled script.
    EXPECT_EQ(icon({"Orders"}), 12);
    EXPECT_EQ(icon({"Orders", "Nested"}), 10);
}

TEST_F(ProjectStateTest, AnEmptyGroupOfTheCurrentVersionLeavesEverythingClosedAndEnabled)
{
    showProject();
    tree->loadView(config().get(), 2);
    EXPECT_EQ(tree->GetSelection(), tree->GetRootItem());
    // Even the root is closed, because it too has to be listed among the expanded groups. Just
    // after setRoot it would be open.
    EXPECT_FALSE(tree->IsExpanded(tree->GetRootItem()));
    EXPECT_TRUE(tree->expandedGroups.size() == 0);
    EXPECT_EQ(tree->filter.disabledNodes.size(), 0);
}

// Names separated by tabs come from older files; paths naming nothing are skipped one by one.
TEST_F(ProjectStateTest, AVersion2FileWithTabPathsAndUnknownPaths)
{
    showProject();
    // As the configuration file writes them: quoted, the tabs escaped.
    const auto saved = config("[ProjectView]\nSelected=\"\\tOrders\\torders.vqs\"\nFirstVisible=//Nowhere\n"
                              "[ProjectView/ExpandedGroups]\n1=//\n2=\"\\tOrders\"\n3=//Gone\n4=//top.vqs\n"
                              "[ProjectView/DisabledScripts]\n1=\"\\tLogin\\tlogin.vqs\"\n2=//Login//missing.vqs\n");
    tree->loadView(saved.get(), 2);
    EXPECT_EQ(tree->GetSelection(), item({"Orders", "orders.vqs"}));
    EXPECT_EQ(expanded(), (std::vector<std::string>{"fixture", "Orders"}));
    // Of the two entries one names a script that exists; the other is dropped without disturbing
    // it.
    EXPECT_EQ(tree->filter.disabledNodes.size(), 1);
    EXPECT_EQ(icon({"Login"}), 11);
}

TEST_F(ProjectStateTest, AVersion1FileRestoresOnlyWithAMatchingCheck)
{
    showProject();
    // Version 1 stores positions in tree order, counted from 0 at the root: Login 1, its scripts 2
    // and 3, Orders 4, Nested 5, deep.vqs 6. The last item, top.vqs, is 9.
    const std::string body = "Selected=6\nFirstVisible=0\nExpanded=0,4,5,\n";
    tree->loadView(config("[ProjectView]\nCheck=" + labelCheck() + "\n" + body).get(), 1);
    EXPECT_EQ(tree->GetSelection(), item({"Orders", "Nested", "deep.vqs"}));
    EXPECT_EQ(expanded(), (std::vector<std::string>{"fixture", "Orders", "Nested"}));

    // A wrong value, an empty one and one that is not hexadecimal all count as no match. The tree
    // is reset before each, so what remains is the state after setRoot: the root selected and
    // open.
    for (const std::string& check : {std::string("1234"), std::string(""), std::string("zz")}) {
        tree->setRoot(project.getRootNode());
        tree->loadView(config("[ProjectView]\nCheck=" + check + "\n" + body).get(), 0);
        EXPECT_EQ(tree->GetSelection(), tree->GetRootItem()) << check;
        EXPECT_EQ(expanded(), std::vector<std::string>{"fixture"}) << check;
    }
}

TEST_F(ProjectStateTest, AVersion1ExpandedListStopsAtItsFirstNonNumberAndNeedsItsComma)
{
    showProject();
    const std::string head = "[ProjectView]\nCheck=" + labelCheck() + "\nSelected=0\nFirstVisible=0\n";
    // The 4 has no comma after it and is not taken, so Orders stays closed.
    tree->loadView(config(head + "Expanded=0,1,4\n").get(), 1);
    EXPECT_EQ(expanded(), (std::vector<std::string>{"fixture", "Login"}));
    // Reading ends at the x, so the valid 4 behind it is not reached. Login is closed again, which
    // shows that a load replaces the open groups instead of adding to them.
    tree->loadView(config(head + "Expanded=0,x,4,\n").get(), 1);
    EXPECT_EQ(expanded(), std::vector<std::string>{"fixture"});
    // The head is cut before its Selected line, keeping the matching check. The ten items have
    // positions 0 to 9, so 10 is the first one outside.
    tree->loadView(config(head.substr(0, head.find("Selected")) + "Selected=10\nFirstVisible=0\nExpanded=1,\n").get(),
                   1);
    EXPECT_EQ(expanded(), std::vector<std::string>{"fixture"}) << "a selection beyond the items restores nothing";
}

// Written for another tree, an index may lie beyond this one's items: it must not be read.
TEST_F(ProjectStateTest, AVersion1ExpandedIndexOutsideTheItemsIsSkipped)
{
    showProject();
    // Numbers out of range are passed over one by one, unlike a non-number, which ends the list:
    // the 4 after them still opens Orders.
    tree->loadView(config("[ProjectView]\nCheck=" + labelCheck() + "\nSelected=1\nFirstVisible=0\n"
                          "Expanded=0,10,-1,99999,4,\n")
                       .get(),
                   1);
    EXPECT_EQ(expanded(), (std::vector<std::string>{"fixture", "Orders"}));
    EXPECT_EQ(tree->GetSelection(), item({"Login"}));
}

TEST(ProjectPane, ToolbarOverTheTree)
{
    // The pictures are shared by the whole test program, so they are loaded once, by whichever
    // test comes first. The image handlers must be there before the PNG data is read.
    if (!vqResource.isInited()) {
        wxInitAllImageHandlers();
        vqResource.init(vqPngImages, vqPngImageCount);
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Project", wxPoint(0, 0), wxSize(300, 400));
    auto* pane = new VqProjectView(frame);
    frame->Show();
    auto* toolbar = dynamic_cast<wxToolBar*>(pane->FindWindow("toolbar"));
    ASSERT_NE(toolbar, nullptr);
    std::vector<int> ids;
    for (size_t i = 0; i < toolbar->GetToolsCount(); ++i)
        ids.push_back(toolbar->GetToolByPos(static_cast<int>(i))->GetId());
    EXPECT_EQ(ids, (std::vector<int>{ID_PROJECT_OPTIONS, wxID_SEPARATOR, ID_ADD_NEW_SCRIPT, ID_ADD_GROUP,
                                     wxID_SEPARATOR, ID_ENABLE_ALL_SCRIPTS, ID_ENABLE_ONLY}));
    EXPECT_EQ(toolbar->GetToolShortHelp(ID_ENABLE_ONLY), "Enable only selected script or group");
    EXPECT_EQ(pane->tree->GetParent(), pane);
    EXPECT_EQ(pane->tree->GetName(), "treeCtrl");
    VqProject project;
    TempDir dir;
    std::ofstream(dir / "pane.vqp") << fixtureProject;
    ASSERT_TRUE(project.open((dir / "pane.vqp").string()));
    pane->tree->setRoot(project.getRootNode());
    pane->tree->Expand(pane->tree->GetLastChild(pane->tree->GetRootItem()));
    wxTreeItemIdValue cookie;
    wxTreeItemId login = pane->tree->GetFirstChild(pane->tree->GetRootItem(), cookie);
    // The cookie carries the position from GetFirstChild, so the two calls must use the same
    // parent and follow each other.
    wxTreeItemId orders = pane->tree->GetNextChild(pane->tree->GetRootItem(), cookie);
    pane->tree->Expand(login);
    pane->tree->Expand(orders);
    pane->tree->SelectItem(login);
    // The command acts on the selected item, so the selection has to be set before the event is
    // sent. The same holds for the disable command below.
    wxCommandEvent onlyLogin(wxEVT_MENU, ID_ENABLE_ONLY);
    pane->tree->GetEventHandler()->ProcessEvent(onlyLogin);
    pane->tree->SelectItem(pane->tree->GetFirstChild(login, cookie));
    wxCommandEvent disable(wxEVT_MENU, VqProjectTreeView::ID_DISABLE);
    pane->tree->GetEventHandler()->ProcessEvent(disable);
    // Empty has no children for the control to open, so the group is put into the set directly and
    // reDraw brings it to the screen.
    pane->tree->expandedGroups.insert(project.getRootNode().findSubNode("Empty"));
    pane->tree->reDraw();
    saveScreenshot(frame, "project_pane");
    // The tree lets go of its nodes while the project still exists. Destroy merely queues the
    // frame for deletion, so the pending events are run before the locals go.
    pane->tree->setRoot(VqProjectNode());
    frame->Destroy();
    runPendingEvents();
}

} // namespace
