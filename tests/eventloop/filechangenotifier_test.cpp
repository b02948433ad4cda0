#include "support/event_loop.h"

#include "support/temp_dir.h"
#include "vqfilechangenotifier.h"

#include <filesystem>
#include <fstream>
#include <vector>

using namespace std::chrono_literals;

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

    RunningEventLoop loop;
    TempDir dir;
    Receiver receiver;
};

} // namespace

TEST_F(FileChangeNotifierTest, AChangedFileIsReportedOnceForItsFolderWithinTwoSeconds)
{
    VqFileChangeNotifier notifier(&receiver);
    EXPECT_TRUE(notifier.launch());
    ASSERT_TRUE(notifier.addPath(folderOf(document("scripts"))));
    touch("scripts");
    touch("scripts", "other.vqs");
    ASSERT_TRUE(pumpUntil([&] { return !receiver.folders.empty(); }, 2s));
    pumpFor(300ms);
    EXPECT_EQ(receiver.folders, std::vector<std::string>{folderPath("scripts")});
}

TEST_F(FileChangeNotifierTest, AFolderIsWatchedWhileAnyDocumentUsesIt)
{
    VqFileChangeNotifier notifier(&receiver);
    const wxFileName folder = folderOf(document("shared"));
    ASSERT_TRUE(notifier.addPath(folder));
    ASSERT_TRUE(notifier.addPath(folder));
    EXPECT_TRUE(notifier.removePath(folder));
    touch("shared");
    EXPECT_TRUE(pumpUntil([&] { return receiver.folders.size() == 1; }, 2s));

    EXPECT_TRUE(notifier.removePath(folder));
    EXPECT_FALSE(notifier.removePath(folder));
    pumpFor(200ms);
    receiver.folders.clear();
    touch("shared");
    pumpFor(1500ms);
    EXPECT_TRUE(receiver.folders.empty());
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
    ASSERT_TRUE(pumpUntil([&] { return receiver.folders.size() == 2; }, 2s));
    EXPECT_EQ(receiver.folders, (std::vector<std::string>{folderPath("first"), folderPath("second \u00e9t\u00e9")}));

    ASSERT_TRUE(notifier.removePath(first));
    receiver.folders.clear();
    touch("first");
    touch("second \u00e9t\u00e9");
    ASSERT_TRUE(pumpUntil([&] { return !receiver.folders.empty(); }, 2s));
    pumpFor(300ms);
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

TEST(FileChangeNotifier, WithoutARunningEventLoopNothingIsWatched)
{
    TempDir dir;
    VqFileChangeNotifier notifier(nullptr);
    EXPECT_FALSE(notifier.addPath(wxFileName(wxString::FromUTF8(dir.path.string()), wxEmptyString)));
}

TEST_F(FileChangeNotifierTest, NothingIsPostedOnceTheReceiverIsGone)
{
    auto gone = std::make_unique<Receiver>();
    VqFileChangeNotifier notifier(gone.get());
    ASSERT_TRUE(notifier.addPath(folderOf(document("orphan"))));
    gone.reset();
    touch("orphan");
    // The notice finds no receiver; posting to the freed one would be caught by the sanitizer build.
    pumpFor(1500ms);
}
