#pragma once
// A run's messages for report tests: a project in a temporary folder and messages at fixed times.

#include "vqproject.h"
#include "vqusrmsg.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

inline std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

class ReportFixture : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "scripts");
        std::filesystem::copy_file(std::filesystem::path(VANQUIL_TEST_DATA) / "report" / "demo.vqp", dir / "demo.vqp");
        ASSERT_TRUE(project.open(wxString((dir / "demo.vqp").wstring())));
    }

    Omrel::DateTime::GDateTime at(int second, int ms) const
    {
        return Omrel::DateTime::GDateTime(2009, 6, 1, 10, 0, second, ms);
    }

    // A message of the run at 10:00:second.ms; with a line, it has a position in file.
    VqUserMessage& add(UsrMsgType type, const wxString& text, int second, int ms, const wxString& file = wxString(),
                       int line = -1, int col = -1)
    {
        auto message = std::make_unique<VqUserMessage>();
        message->type = type;
        message->text = text;
        message->time = at(second, ms);
        message->fileName = file;
        message->line = line;
        message->col = col;
        messages.push_back(std::move(message));
        return *messages.back();
    }

    VqUserMessage& startScript(const VqProjectNode& node, int second, int ms)
    {
        VqUserMessage& message = add(umtStartScript, L"Starting script", second, ms);
        message.hierarchyPath = node.getHierarchyPath();
        message.scriptFile = node.getFileName();
        return message;
    }

    // The single script of the demo project: group Main, script scripts/login.vqs.
    VqProjectNode loginScript() { return project.getRootNode().getChild().getChild(); }
    wxString loginPath() { return loginScript().getFileName().GetFullPath(); }

    // The worked example: one group, one script with a trace and an error, the end of the project
    // and the runner's three closing messages.
    void addWorkedExample()
    {
        startScript(loginScript(), 0, 0);
        add(umtTrace, L"hello", 1, 250, loginPath(), 2, 4);
        add(umtError, L"Verification failed: a < b & \"c\"\n'd'", 2, 500, loginPath(), 5, 0);
        add(umtEndProject, L"", 3, 0);
        add(umtInfo, L"Project execution finished.", 3, 1);
        add(umtVerification, L"0 script(s) succeeded", 3, 2);
        add(umtError, L"1 script(s) failed", 3, 3);
    }

    TempDir temp;
    const std::filesystem::path& dir = temp.path;
    VqProject project;
    std::vector<std::unique_ptr<VqUserMessage>> messages;
};
