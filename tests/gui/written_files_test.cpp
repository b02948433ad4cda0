// The files only the IDE writes on its own (the project's desktop file, the preferences, a script's
// backup), each aimed at a file the IDE reads: by its name or through a link; and through a link that
// leads nowhere. A write that would reach a file the IDE reads is refused and that file keeps its
// bytes; a link that leads to no file the IDE reads is followed, and makes its file.
//
// And the files the IDE writes at the user's request (the saved messages, a new script), each over
// what may stand at the name chosen: nothing, a file, a file on a full disk, a link to one, a FIFO
// with or without a reader, a folder. A save replaces a file whole or, failing, leaves it as it was
// and says why; a new script empties a file the user chose to replace and leaves what is no regular
// file untouched, and its editor says why it cannot open it. Nothing there holds the IDE.
#include "gui/box_answer.h"
#include "gui/main_view_fixture.h"
#include "ide/vqprojectview.h"
#include "ide/vqscriptview.h"
#include "vqs/vqsenv.h"
#include "vqusrmsg.h"
#include "support/file_size_limit.h"
#include "support/patience.h"
#include "support/temp_dir.h"
#include "support/written_file_aims.h"

#include <gmock/gmock.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Writer { workspace, preferences, backup };

const char* writerName(Writer writer)
{
    switch (writer) {
    case Writer::workspace: return "Workspace";
    case Writer::preferences: return "Preferences";
    case Writer::backup: return "Backup";
    }
    return "?";
}

struct Row {
    Writer writer;
    Aim aim;
    Input input;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << writerName(row.writer) << aimName(row.aim) << inputName(row.input);
}

class IdeWrittenFiles : public MainViewTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        MainViewTest::SetUp();
        const fs::path data = std::getenv("VANQUIL_DATA_DIR");
        paths = {
            {Input::project, dir / "p" / "p.vqp"},
            {Input::script, dir / "p" / "s.vqs"},
            {Input::include, dir / "p" / "inc.vqs"},
            {Input::projectClassFile, dir / "p" / "classinfo" / "mine.xml"},
            {Input::classCache, dir / "p" / "classinfo" / "_cachedClassInfo.xml"},
            {Input::programClassFile, data / "classinfo" / "global.xml"},
            {Input::globalClassFile, data / "flex_classes.xml"},
            {Input::preferences, preferencesFile()},
            {Input::workspace, dir / "p" / "p.vqw"},
        };
        savedPrefs = prefs;
        savedEditPrefs = editPrefs;
    }
    void TearDown() override
    {
        MainViewTest::TearDown();
        prefs = savedPrefs;
        editPrefs = savedEditPrefs;
        // The data folder and the preferences serve the other tests of the program.
        fs::remove_all(paths[Input::programClassFile].parent_path());
        fs::remove(paths[Input::globalClassFile]);
        fs::remove(preferencesFile());
        writePreferences("");
    }

    // The files the IDE reads, each where the row put it, with what each holds.
    void writeInputs(const std::string& extraScript)
    {
        const std::map<Input, std::string> texts = {
            {Input::project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project App=\"Vanquil\" Version=\"1.0\">\n"
                             " <Scripts>\n  <Script File=\"" +
                                 paths[Input::script].string() + "\"/>\n" + extraScript + " </Scripts>\n</Project>\n"},
            {Input::script, "include \"" + paths[Input::include].string() + "\";\ntrace(\"ran\");\n"},
            {Input::include, "var included = 1;\n"},
            {Input::projectClassFile, "<AllClasses><ClassInfo Name=\"Mine\"/></AllClasses>\n"},
            {Input::classCache, "<AllClasses>\n <ClassInfo Name=\"Cached\"/>\n</AllClasses>\n"},
            {Input::programClassFile, "<AllClasses><ClassInfo Name=\"Program\"/></AllClasses>\n"},
            {Input::globalClassFile, "<AllClasses><ClassInfo Name=\"Global\"/></AllClasses>\n"},
            {Input::preferences, "[Runner]\nBreakErrors=1\n[Updates]\nAutoCheckEnable=0\n"},
            {Input::workspace, "[Info]\nSign=Vanquil project desktop file\nVersion=2\n"},
        };
        for (const auto& [input, text] : texts) {
            fs::create_directories(paths[input].parent_path());
            if (fs::exists(paths[input]))
                continue; // two inputs at one name: the first one's text
            std::ofstream(paths[input], std::ios::binary) << text;
            held[input] = text;
        }
    }

    TempDir dir;
    std::map<Input, fs::path> paths;
    std::map<Input, std::string> held;
    Preferences savedPrefs;
    EditorPreferences savedEditPrefs;
};

TEST_P(IdeWrittenFiles, NoWriteReachesAFileTheIdeReads)
{
    const Row& row = GetParam();
    const fs::path workspace = dir / "p" / "p.vqw";
    const fs::path backup = dir / "p" / "s.bak";
    fs::path writerPath = row.writer == Writer::workspace     ? workspace
                          : row.writer == Writer::preferences ? preferencesFile()
                                                              : backup;
    fs::path aimedAt = row.input == Input::none ? dir / "made" / "new.txt" : paths[row.input];
    std::string extraScript;
    if (row.aim == Aim::name) {
        // A file the IDE reads that can be named anything takes the writer's name.
        if (row.input == Input::project) {
            // A project named like a desktop file is its own desktop file.
            paths[Input::project] = aimedAt = writerPath = dir / "p" / "x.vqw";
        } else if (row.input == Input::script) {
            extraScript = "  <Script File=\"" + writerPath.string() + "\"/>\n";
            aimedAt = writerPath;
            paths[Input::script] = dir / "p" / "s.vqs";
        } else {
            paths[row.input] = aimedAt = writerPath;
        }
    }
    fs::remove(preferencesFile());
    writeInputs(extraScript);
    // The writer's own file is the IDE's to write.
    if (row.writer == Writer::workspace)
        held.erase(Input::workspace);
    if (row.writer == Writer::preferences)
        held.erase(Input::preferences);
    if (row.aim == Aim::name && row.input == Input::script) {
        std::ofstream(writerPath, std::ios::binary) << "var other = 1;\n";
        held[Input::none] = "var other = 1;\n";
        paths[Input::none] = writerPath;
    }
    if (row.aim != Aim::name) {
        fs::remove(writerPath);
        fs::create_directories(aimedAt.parent_path());
        fs::create_symlink(aimedAt, writerPath);
    }

    // Through the links the IDE reads files that are no configuration text: the toolkit's complaints
    // of their lines are not this test's.
    const wxLogNull quiet;
    openFrame();
    BoxAnswer boxes(wxID_OK);
    ASSERT_TRUE(frame->openProject(paths[Input::project].string(), true, true));
    switch (row.writer) {
    case Writer::workspace:
        EXPECT_EQ(frame->saveProjectWorkspace(), row.aim == Aim::linkToNothing);
        break;
    case Writer::preferences:
        prefs.customLaunch = wxS("run-app");
        EXPECT_EQ(savePreferences(prefs, editPrefs), row.aim == Aim::linkToNothing);
        break;
    case Writer::backup: {
        editPrefs.createBackup = true;
        VqScriptView* view = frame->openScriptView(paths[Input::script].string(), true);
        ASSERT_NE(view, nullptr);
        view->AppendText(wxS("trace(\"saved\");\n"));
        // The save goes on, with or without its backup.
        ASSERT_TRUE(view->SaveToFile(paths[Input::script].string()));
        held[Input::script] = held[Input::script] + "trace(\"saved\");\n";
        break;
    }
    }

    for (const auto& [input, text] : held)
        EXPECT_EQ(readFile(paths[input]), text) << description(input) << " " << paths[input];
    if (row.aim != Aim::name) {
        EXPECT_TRUE(fs::is_symlink(writerPath));
    }
    if (row.aim == Aim::linkToNothing) {
        const std::string made = readFile(aimedAt);
        const char* expected = row.writer == Writer::workspace     ? "Sign=Vanquil project desktop file"
                               : row.writer == Writer::preferences ? "CustomLaunch=run-app"
                                                                   : "trace(\"ran\");";
        EXPECT_NE(made.find(expected), std::string::npos) << made;
        EXPECT_TRUE(boxes.texts.empty());
        return;
    }
    const std::string what = row.writer == Writer::workspace     ? "the workspace file"
                             : row.writer == Writer::preferences ? "the preferences file"
                                                                 : "the backup file";
    const std::string reason = "The" + what.substr(3) + " '" + writerPath.string() + "' and " +
                               (row.aim == Aim::name && row.input == Input::script ? "the script file"
                                                                                    : description(row.input)) +
                               " '" + aimedAt.string() + "' are the same file.";
    if (row.writer == Writer::workspace) {
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Can't save file '" + writerPath.string() + "'\n\n" + reason});
    } else {
        EXPECT_TRUE(boxes.texts.empty());
    }
}

// A project the IDE opens after its start whose script or include is read through the class cache's
// name: a run that stores received classes keeps that file as it is. Regression: the cache replaced it.
TEST_F(MainViewTest, AFileReadThroughTheCacheNameOfAProjectOpenedLaterKeepsItsBytes)
{
    struct Case {
        const char* name;
        bool include;  // else the script
        bool throughALink;
    };
    const Case cases[] = {{"the script is the cache", false, false},
                          {"the script is a link to the cache", false, true},
                          {"the include is the cache", true, false}};
    openFrame();
    for (const Case& c : cases) {
        const TempDir dir;
        const fs::path folder = dir.path / "p" / "classinfo";
        const fs::path cache = folder / "_cachedClassInfo.xml";
        fs::create_directories(folder);
        const fs::path script = c.include || c.throughALink ? dir.path / "p" / "s.vqs" : cache;
        const fs::path include = c.include ? cache : dir.path / "p" / "inc.vqs";
        const std::string scriptText = "include \"" + include.string() + "\";\ntrace(\"ran\");\n";
        const std::string includeText = "var included = 1;\n";
        std::ofstream(c.throughALink ? cache : script, std::ios::binary) << scriptText;
        if (c.throughALink)
            fs::create_symlink(cache, script);
        std::ofstream(include, std::ios::binary) << includeText;
        const fs::path project = dir.path / "p" / "p.vqp";
        std::ofstream(project) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project App=\"Vanquil\" Version=\"1.0\">\n"
                                  " <Scripts>\n  <Script File=\"" + script.string() + "\"/>\n </Scripts>\n</Project>\n";
        ASSERT_TRUE(frame->openProject(project.string(), true, true)) << c.name;

        Omrel::VQS::vqsEnv.addProjectCustomXMLs(folder.wstring(), {LR"(<ClassInfo Name="Received"/>)"});
        EXPECT_EQ(readFile(script), scriptText) << c.name;
        EXPECT_EQ(readFile(include), includeText) << c.name;
        EXPECT_EQ(fs::is_symlink(script), c.throughALink) << c.name;
        EXPECT_FALSE(fs::exists(folder / "_cachedClassInfo.xml.bad")) << c.name;
        EXPECT_TRUE(Omrel::VQS::vqsEnv.classExists(L"Received")) << c.name;
        ASSERT_TRUE(frame->closeProject(true)) << c.name;
    }
}

enum class UserSave { messages, newScript };
enum class Standing { nothing, file, fileOnAFullDisk, linkToAFileOnAFullDisk, fifo, fifoWithAReader, folder };

struct SaveRow {
    UserSave save;
    Standing standing;
};

std::string saveRowName(const SaveRow& row)
{
    static const char* const standings[] = {"Nothing",  "AFile",           "AFileOnAFullDisk", "ALinkToAFileOnAFullDisk",
                                            "AFifo",    "AFifoWithAReader", "AFolder"};
    return std::string(row.save == UserSave::messages ? "SavedMessages" : "NewScript") + "Over" +
           standings[static_cast<int>(row.standing)];
}

void PrintTo(const SaveRow& row, std::ostream* out)
{
    *out << saveRowName(row);
}

// Opens a FIFO for reading once the test's patience is spent, so that a writer that waits for a
// reader there fails the test instead of holding it: and tells whether it had to.
class FifoRescue {
public:
    explicit FifoRescue(const fs::path& fifo)
        : thread([this, fifo] {
              std::unique_lock lock(mutex);
              if (done.wait_for(lock, testPatience, [this] { return finished; }))
                  return;
              rescued = true;
              const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
              if (reader >= 0)
                  close(reader);
          })
    {
    }
    ~FifoRescue() { finish(); }
    FifoRescue(const FifoRescue&) = delete;
    FifoRescue& operator=(const FifoRescue&) = delete;

    // Whether the writer had to be let go.
    bool finish()
    {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_one();
        if (thread.joinable())
            thread.join();
        return rescued;
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool rescued = false;
    std::thread thread;
};

class UserSaves : public MainViewTest, public ::testing::WithParamInterface<SaveRow> {};

TEST_P(UserSaves, WhatStandsAtTheNameIsReplacedWholeOrLeftAsItWas)
{
    const SaveRow& row = GetParam();
    const bool messages = row.save == UserSave::messages;
    const bool fullDisk = row.standing == Standing::fileOnAFullDisk || row.standing == Standing::linkToAFileOnAFullDisk;
    const bool fifo = row.standing == Standing::fifo || row.standing == Standing::fifoWithAReader;
    const TempDir dir;
    const fs::path name = dir / (messages ? "saved.xml" : "new.vqs");
    // Where a file stands: at the name, or where the link at the name leads.
    const fs::path held = row.standing == Standing::linkToAFileOnAFullDisk ? dir / "kept" / "old.xml" : name;
    std::string old;
    for (int i = 0; i < 100; ++i)
        old += "old line " + std::to_string(i) + " of what the file held\n";
    switch (row.standing) {
    case Standing::nothing: break;
    case Standing::file:
    case Standing::fileOnAFullDisk:
    case Standing::linkToAFileOnAFullDisk:
        fs::create_directories(held.parent_path());
        std::ofstream(held, std::ios::binary) << old;
        fs::permissions(held, fs::perms(0640));
        if (held != name)
            fs::create_symlink(held, name);
        break;
    case Standing::fifo:
    case Standing::fifoWithAReader: ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); break;
    case Standing::folder: fs::create_directory(name); break;
    }
    const int reader = row.standing == Standing::fifoWithAReader ? open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    // What a new file's mode is under the umask.
    std::ofstream(dir / "probe").close();
    const fs::perms newMode = fs::status(dir / "probe").permissions();
    fs::remove(dir / "probe");

    openFrame();
    const fs::path project = dir / "p.vqp";
    std::ofstream(project) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project App=\"Vanquil\" Version=\"1.0\">\n"
                              " <Scripts>\n </Scripts>\n</Project>\n";
    ASSERT_TRUE(frame->openProject(project.string(), true, true));
    // More than a full disk takes, less than a pipe holds.
    for (int i = 0; i < 100; ++i)
        frame->userMessages.add(new VqUserMessage(umtTrace, wxString::Format("message %d of the run", i),
                                                  Omrel::DateTime::GDateTime::now(), wxString(), -1));
    BoxAnswer boxes(wxID_OK);
    std::optional<FifoRescue> rescue;
    if (fifo)
        rescue.emplace(name);
    bool saved = false;
    {
        std::optional<FileSizeLimit> limit;
        if (fullDisk)
            limit.emplace(4096);
        if (messages)
            saved = frame->saveMessages(name.string());
        else
            frame->projectView->tree->addNewScriptFile(frame->projectView->tree->GetRootItem(), name.string());
    }
    if (rescue) {
        EXPECT_FALSE(rescue->finish()) << "the IDE waited for a reader of the FIFO";
    }

    const auto boxSays = [&](const std::string& start, const std::string& reason) {
        return std::vector<std::string>{start + " '" + name.string() + "'\n\n" + reason};
    };
    if (!messages) {
        // The script is in the project whatever stands there.
        const wxTreeItemId root = frame->projectView->tree->GetRootItem();
        EXPECT_EQ(frame->projectView->tree->GetChildrenCount(root, false), 1u);
        if (row.standing == Standing::nothing || row.standing == Standing::file) {
            EXPECT_EQ(readFile(name), "");
            EXPECT_EQ(fs::status(name).permissions(), row.standing == Standing::file ? fs::perms(0640) : newMode);
            ASSERT_NE(frame->getCurrentScriptView(), nullptr);
            EXPECT_EQ(frame->getCurrentScriptView()->filePath, name.string());
            EXPECT_TRUE(boxes.texts.empty());
        } else {
            EXPECT_EQ(fifo, fs::is_fifo(name));
            EXPECT_EQ(!fifo, fs::is_directory(name));
            EXPECT_EQ(boxes.texts, boxSays("Can't open file", "The file is not a regular file."));
        }
    } else if (row.standing == Standing::nothing || row.standing == Standing::file ||
               row.standing == Standing::fifoWithAReader) {
        EXPECT_TRUE(saved);
        EXPECT_TRUE(boxes.texts.empty());
        std::string report;
        if (reader >= 0) {
            char buffer[4096];
            for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
                report.append(buffer, static_cast<size_t>(n));
        } else {
            report = readFile(name);
            EXPECT_EQ(fs::status(name).permissions(), row.standing == Standing::file ? fs::perms(0640) : newMode);
        }
        EXPECT_NE(report.find("message 99 of the run"), std::string::npos) << report;
        EXPECT_NE(report.find("</Report>"), std::string::npos) << report;
    } else {
        EXPECT_FALSE(saved);
        const char* reason = fullDisk                        ? "File too large"
                             : row.standing == Standing::fifo ? "No such device or address"
                                                              : "Is a directory";
        EXPECT_EQ(boxes.texts, boxSays("Can't save file", reason));
        if (fullDisk) {
            EXPECT_EQ(readFile(held), old);
            EXPECT_EQ(fs::is_symlink(name), held != name);
        }
        EXPECT_EQ(fifo, fs::is_fifo(name));
    }
    if (reader >= 0) {
        // Its input goes on: no writer came and went that the save did not write through.
        pollfd hangUp{reader, POLLIN, 0};
        EXPECT_EQ(poll(&hangUp, 1, 0) > 0 && (hangUp.revents & POLLHUP) != 0, messages);
        close(reader);
    }
    // Nothing is left beside the file.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.path))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

std::vector<SaveRow> saveRows()
{
    std::vector<SaveRow> table;
    for (const Standing standing : {Standing::nothing, Standing::file, Standing::fileOnAFullDisk,
                                    Standing::linkToAFileOnAFullDisk, Standing::fifo, Standing::fifoWithAReader,
                                    Standing::folder})
        table.push_back({UserSave::messages, standing});
    // Emptying a file needs no room.
    for (const Standing standing :
         {Standing::nothing, Standing::file, Standing::fifo, Standing::fifoWithAReader, Standing::folder})
        table.push_back({UserSave::newScript, standing});
    return table;
}

INSTANTIATE_TEST_SUITE_P(EveryFileTheUserSaves, UserSaves, ::testing::ValuesIn(saveRows()),
                         [](const ::testing::TestParamInfo<SaveRow>& info) { return saveRowName(info.param); });

std::vector<Row> rows()
{
    std::vector<Row> table;
    const Input every[] = {Input::project,          Input::script,           Input::include,
                           Input::projectClassFile, Input::classCache,       Input::programClassFile,
                           Input::globalClassFile,  Input::preferences,      Input::workspace};
    for (const Writer writer : {Writer::workspace, Writer::preferences, Writer::backup}) {
        for (const Input input : every) {
            const bool itself = (writer == Writer::workspace && input == Input::workspace) ||
                                (writer == Writer::preferences && input == Input::preferences);
            if (!itself)
                table.push_back({writer, Aim::link, input});
        }
        table.push_back({writer, Aim::linkToNothing, Input::none});
    }
    // Names a file the IDE reads can have: a project named as its desktop file, scripts and included
    // files named as the desktop file or as the backup.
    table.push_back({Writer::workspace, Aim::name, Input::project});
    for (const Writer writer : {Writer::workspace, Writer::backup})
        for (const Input input : {Input::script, Input::include})
            table.push_back({writer, Aim::name, input});
    return table;
}

INSTANTIATE_TEST_SUITE_P(EveryFileTheIdeWrites, IdeWrittenFiles, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(writerName(info.param.writer)) + aimName(info.param.aim) +
                                    inputName(info.param.input);
                         });

} // namespace
