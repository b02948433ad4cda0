#include "support/event_loop.h"

#include "support/temp_dir.h"
#include "support/touch_file.h"
#include "vqfilechangenotifier.h"

#include <wx/timer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

// The front end's side: the folders it was told about, in order.
class Receiver : public wxEvtHandler {
public:
    Receiver()
    {
        Bind(VQ_FILECHANGE_NOTIFY, [this](wxThreadEvent& event) {
            EXPECT_EQ(event.GetId(), -1);
            folders.push_back(event.GetString().ToStdString(wxConvUTF8));
        });
    }
    std::vector<std::string> folders;
};

class FileChangeNotifierTest : public ::testing::Test {
protected:
    // A document's file name in a folder of the test folder, the folder made.
    wxFileName document(const std::string& folder, const std::string& name = "script.vqs")
    {
        std::filesystem::create_directories(dir / folder);
        return wxFileName(wxString::FromUTF8((dir / folder / name).string()));
    }
    static wxFileName folderOf(const wxFileName& file) { return wxFileName(file.GetPath(), wxEmptyString); }
    void touch(const std::string& folder, const std::string& name = "script.vqs")
    {
        std::ofstream(dir / folder / name, std::ios::app) << "x";
    }
    std::string folderPath(const std::string& folder) const { return (dir / folder).string(); }
    // Whether the folder was reported within a generous time.
    bool reported(const std::string& folder)
    {
        const std::string path = folderPath(folder);
        return pumpUntil([&] {
            return std::find(receiver.folders.begin(), receiver.folders.end(), path) != receiver.folders.end();
        });
    }

    RunningEventLoop loop;
    TempDir dir;
    Receiver receiver;
};

} // namespace

// Changes are reported in the order they happen, so a later change in a watched folder shows
// whether an earlier one, which may be reported only after the other, was reported or not.
TEST_F(FileChangeNotifierTest, AChangedFileIsReportedOnceForItsFolder)
{
    VqFileChangeNotifier notifier(&receiver);
    EXPECT_TRUE(notifier.launch());
    ASSERT_TRUE(notifier.addPath(folderOf(document("scripts"))));
    ASSERT_TRUE(notifier.addPath(folderOf(document("later"))));
    touch("scripts");
    touch("scripts", "other.vqs");
    ASSERT_TRUE(pumpUntil([&] { return !receiver.folders.empty(); }));
    touch("later");
    ASSERT_TRUE(reported("later"));
    EXPECT_EQ(receiver.folders, (std::vector<std::string>{folderPath("scripts"), folderPath("later")}));
}

// Regression: a touch (a new modification time only) and a chmod (new permissions only) were not
// watched, so the documents never heard of them. An editor's save that renames a new file over the
// old one is reported as before.
TEST_F(FileChangeNotifierTest, ATouchAPermissionChangeAndASaveByRenamingAreReported)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* folder;
        std::function<void(const fs::path&)> change;
    };
    const Case cases[] = {
        {"touched", [](const fs::path& file) { ASSERT_TRUE(touchFile(file)); }},
        {"protected", [](const fs::path& file) { fs::permissions(file, fs::perms::owner_read); }},
        {"renamed over",
         [](const fs::path& file) {
             std::ofstream(file.string() + ".new") << "var b;\n";
             fs::rename(file.string() + ".new", file);
         }},
    };
    VqFileChangeNotifier notifier(&receiver);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const wxFileName file = document(c.folder);
        const fs::path path = file.GetFullPath().ToStdString(wxConvUTF8);
        std::ofstream(path) << "var a;\n";
        ASSERT_TRUE(notifier.addPath(folderOf(file)));
        c.change(path);
        EXPECT_TRUE(reported(c.folder));
    }
}

TEST_F(FileChangeNotifierTest, AFolderIsWatchedWhileAnyDocumentUsesIt)
{
    VqFileChangeNotifier notifier(&receiver);
    const wxFileName folder = folderOf(document("shared"));
    ASSERT_TRUE(notifier.addPath(folder));
    ASSERT_TRUE(notifier.addPath(folder));
    ASSERT_TRUE(notifier.addPath(folderOf(document("later"))));
    EXPECT_TRUE(notifier.removePath(folder));
    touch("shared");
    touch("later");
    ASSERT_TRUE(reported("later"));
    EXPECT_EQ(receiver.folders, (std::vector<std::string>{folderPath("shared"), folderPath("later")}));

    EXPECT_TRUE(notifier.removePath(folder));
    EXPECT_FALSE(notifier.removePath(folder));
    receiver.folders.clear();
    touch("shared");
    touch("later");
    ASSERT_TRUE(reported("later"));
    EXPECT_EQ(receiver.folders, std::vector<std::string>{folderPath("later")});
}

TEST_F(FileChangeNotifierTest, FoldersAreReportedSeparatelyAndRemovingOneKeepsTheOther)
{
    VqFileChangeNotifier notifier(&receiver);
    const wxFileName first = folderOf(document("first"));
    const wxFileName second = folderOf(document("second \u00e9t\u00e9"));
    ASSERT_TRUE(notifier.addPath(first));
    ASSERT_TRUE(notifier.addPath(second));
    touch("first");
    touch("second \u00e9t\u00e9");
    ASSERT_TRUE(pumpUntil([&] { return receiver.folders.size() == 2; }));
    EXPECT_EQ(receiver.folders, (std::vector<std::string>{folderPath("first"), folderPath("second \u00e9t\u00e9")}));

    ASSERT_TRUE(notifier.removePath(first));
    receiver.folders.clear();
    touch("first");
    touch("second \u00e9t\u00e9");
    ASSERT_TRUE(reported("second \u00e9t\u00e9"));
    EXPECT_EQ(receiver.folders, std::vector<std::string>{folderPath("second \u00e9t\u00e9")});
}

TEST_F(FileChangeNotifierTest, NamesWithoutAFolderAndFoldersNeverAddedAreRefused)
{
    VqFileChangeNotifier notifier(&receiver);
    EXPECT_FALSE(notifier.addPath(wxFileName("script.vqs")));
    EXPECT_FALSE(notifier.removePath(wxFileName("script.vqs")));
    EXPECT_FALSE(notifier.removePath(folderOf(document("never"))));
    EXPECT_FALSE(notifier.createEventStream());
}

// Regression: the IDE opens the project of its command line, and the pages its desktop file restores,
// before its main loop runs; those folders were never watched.
TEST(FileChangeNotifier, FoldersAddedBeforeTheLoopRunsAreWatchedOnceItDoes)
{
    TempDir dir;
    Receiver receiver;
    const wxString folder = wxString::FromUTF8(dir.path.string());
    VqFileChangeNotifier notifier(&receiver);
    ASSERT_TRUE(notifier.addPath(wxFileName(folder, wxS("project.vqp"))));
    ASSERT_TRUE(notifier.addPath(wxFileName(folder, wxS("page.vqs"))));
    RunningEventLoop loop;
    // The loop's first turn makes the watch; a change after it is seen.
    ASSERT_TRUE(pumpUntil([] { return !wxAppConsole::GetInstance()->HasPendingEvents(); }));
    std::ofstream(dir.path / "project.vqp") << "changed";
    EXPECT_TRUE(pumpUntil([&] { return !receiver.folders.empty(); }));
    EXPECT_EQ(receiver.folders, std::vector<std::string>{dir.path.string()});
}

TEST_F(FileChangeNotifierTest, NothingIsPostedOnceTheReceiverIsGone)
{
    auto gone = std::make_unique<Receiver>();
    VqFileChangeNotifier notifier(gone.get());
    VqFileChangeNotifier witness(&receiver);
    ASSERT_TRUE(notifier.addPath(folderOf(document("orphan"))));
    ASSERT_TRUE(witness.addPath(folderOf(document("orphan"))));
    gone.reset();
    touch("orphan");
    // Both notifiers saw the change at once; a full latency after the witness reports it, the other
    // has reported too. The notice finds no receiver; posting to the freed one would be caught by
    // the sanitizer build.
    ASSERT_TRUE(reported("orphan"));
    bool latencyOver = false;
    wxTimer latency;
    latency.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { latencyOver = true; });
    latency.StartOnce(1000);
    EXPECT_TRUE(pumpUntil([&] { return latencyOver; }));
}
