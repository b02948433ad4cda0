#pragma once
// A Project pane tree in a frame of its own over a project written to a temporary folder, and
// helpers that find items by their labels and read their icons.
#include "ide/vqprojectview.h"
#include "ide/vqresource.h"
#include "support/gui_environment.h"
#include "support/temp_dir.h"
#include "vqproject.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <fstream>
#include <string>
#include <vector>

// Root "fixture": group Login (login.vqs, logout.vqs), group Orders (group Nested (deep.vqs),
// orders.vqs), empty group Empty, top.vqs.
inline const char* const fixtureProject = R"(<?xml version="1.0" encoding="utf-8"?>
<Project App="Vanquil" Version="1.0">
 <Scripts>
  <Group Label="Login"><Scripts><Script File="login.vqs"/><Script File="logout.vqs"/></Scripts></Group>
  <Group Label="Orders"><Scripts>
   <Group Label="Nested"><Scripts><Script File="deep.vqs"/></Scripts></Group>
   <Script File="orders.vqs"/>
  </Scripts></Group>
  <Group Label="Empty"><Scripts/></Group>
  <Script File="top.vqs"/>
 </Scripts>
</Project>
)";

class ProjectViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The main frame loads the pictures; this tree stands alone.
        if (!vqResource.isInited()) {
            wxInitAllImageHandlers();
            vqResource.init(vqPngImages, vqPngImageCount);
        }
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Project"), wxPoint(0, 0), wxSize(320, 420));
        tree = new VqProjectTreeView(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(tree, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        runPendingEvents();
    }
    void TearDown() override
    {
        tree->setRoot(VqProjectNode());
        frame->Destroy();
        runPendingEvents();
    }

    // Opens the fixture project (or the given text) from the test's folder and shows it.
    void showProject(const std::string& text = fixtureProject)
    {
        const std::filesystem::path file = dir / "fixture.vqp";
        std::ofstream(file) << text;
        ASSERT_TRUE(project.open(file.string()));
        tree->setRoot(project.getRootNode());
        runPendingEvents();
    }

    // The item at a path of labels below the root ({} is the root); invalid when there is none.
    wxTreeItemId item(const std::vector<std::string>& labels) const
    {
        wxTreeItemId current = tree->GetRootItem();
        for (const std::string& label : labels) {
            wxTreeItemIdValue cookie;
            wxTreeItemId child = tree->GetFirstChild(current, cookie);
            while (child.IsOk() && tree->GetItemText(child) != label)
                child = tree->GetNextChild(current, cookie);
            if (!child.IsOk())
                return child;
            current = child;
        }
        return current;
    }

    VqProjectNode node(const std::vector<std::string>& labels) const { return tree->getNode(item(labels)); }
    int icon(const std::vector<std::string>& labels) const { return tree->GetItemImage(item(labels)); }

    // The labels of all items in tree order, children indented by two spaces per level.
    std::vector<std::string> outline() const
    {
        std::vector<std::string> lines;
        std::function<void(const wxTreeItemId&, int)> walk = [&](const wxTreeItemId& at, int depth) {
            lines.push_back(std::string(2 * depth, ' ') + tree->GetItemText(at).ToStdString(wxConvUTF8));
            wxTreeItemIdValue cookie;
            for (wxTreeItemId c = tree->GetFirstChild(at, cookie); c.IsOk(); c = tree->GetNextChild(at, cookie))
                walk(c, depth + 1);
        };
        if (tree->GetRootItem().IsOk())
            walk(tree->GetRootItem(), 0);
        return lines;
    }

    TempDir dir;
    VqProject project;
    wxFrame* frame = nullptr;
    VqProjectTreeView* tree = nullptr;
};
