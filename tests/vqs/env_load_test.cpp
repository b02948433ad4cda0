/*
 * Writes class description files into a temporary folder, loads them into the shared vqsEnv and
 * checks the classes, file records and trace lines that result. load reads one file into a class
 * map, while loadCustomClassXmlDir takes a folder, adds records for its files and updates the
 * combined list that getDualData returns. Global and project classes live in separate maps, and a
 * lookup prefers the project's class of a name. The fixture empties the environment around each
 * test, so a test starts without classes.
 */
#include "env_fixture.h"

#include "omrellib/_utf8.h"
#include "vqs/vqsprogramstop.h"

using namespace envtest;

namespace {

// The base for relative class folders. On Linux, /proc/self/exe links to the running program, so
// the result does not depend on the working folder.
std::filesystem::path executableFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

class EnvLoad : public EnvTest {};

} // namespace

TEST_F(EnvLoad, ReadsClassesWithParametersInOrderAndTheFirstEntryOfAName)
{
    // Events and methods land in one list, so the method click collides with the event click read
    // before it. The Other element inside Methods and the Unknown section are passed over.
    // Parameters b and a show that file order is kept, not sorted.
    writeFile(dir / "c.xml", allClasses(R"(
      <ClassInfo Name="Grid" Extends="List">
        <Events><Event Name="click" Doc="clicks"><Property Name="b"/><Property Name="a"/></Event></Events>
        <Methods><Method Name="click"/><Method Name="sort"/><Other Name="x"/></Methods>
        <Properties><Property Name="rows"/><Property Name="cols"/><Property Name="rows"/></Properties>
        <Unknown><Method Name="ignored"/></Unknown>
      </ClassInfo>)"));
    vqsEnv.load(wide(dir / "c.xml"), vqsEnv.globalClasses);

    // Held to the end of the test because grid and click are pointers into the environment, not
    // copies.
    VqsEnv::ReadGuard guard(vqsEnv);
    const VqsEnvClass* grid = vqsEnv.findClass(L"Grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->parentName, L"List");
    EXPECT_EQ(names(grid->methodList), (std::vector<std::wstring>{L"click", L"sort"}));
    EXPECT_EQ(names(grid->propertyList), (std::vector<std::wstring>{L"rows", L"cols"}));
    EXPECT_EQ(grid->methods.size(), 2);
    EXPECT_EQ(grid->properties.size(), 2);
    const VqsEnvMethod* click = grid->methodList[0];
    // The event had this text and the later method had none, so the first entry was kept whole.
    EXPECT_EQ(click->doc, L"clicks");
    EXPECT_EQ(names(click->params), (std::vector<std::wstring>{L"b", L"a"}));
    EXPECT_TRUE(traced("Duplicate method/event click for class Grid"));
    EXPECT_TRUE(traced("ENV: Duplicate property rows for class Grid"));
    EXPECT_TRUE(traced("ENV: Loading class information file " + (dir / "c.xml").string()));
}

TEST_F(EnvLoad, LaterClassOfANameReplacesTheEarlierAndNamelessNodesAreSkipped)
{
    // A ClassInfo with no Name attribute is skipped and reading goes on; an empty Name, tested
    // further down, ends the file instead.
    writeFile(dir / "c.xml", allClasses(R"(
      <ClassInfo Name="A" Extends="One"/>
      <ClassInfo Extends="Nameless"/>
      <Other Name="NotAClass"/>
      <ClassInfo Name="A" Extends="Two"/>)"));
    vqsEnv.load(wide(dir / "c.xml"), vqsEnv.globalClasses);

    EXPECT_EQ(vqsEnv.globalClasses.size(), 1);
    EXPECT_EQ(vqsEnv.findClass(L"A")->parentName, L"Two");
    EXPECT_FALSE(vqsEnv.classExists(L"NotAClass"));
    EXPECT_TRUE(traced("Invalid node found"));
    EXPECT_TRUE(traced("Overriding class A info"));
}

TEST_F(EnvLoad, UnusableFilesReportTheirAbsolutePathAndKeepTheMap)
{
    // Empty content means the file is never written, so missing.xml tests an absent file. The
    // others have an unclosed tag, a wrong root element and no XML at all.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"missing.xml", ""},
        {"broken.xml", "<AllClasses><ClassInfo Name=\"X\"></AllClasses>"},
        {"otherroot.xml", "<Classes><ClassInfo Name=\"X\"/></Classes>"},
        {"text.xml", "not xml at all"},
    };
    writeFile(dir / "good.xml", allClasses(R"(<ClassInfo Name="Kept"/>)"));
    // Loaded first so that there is something to lose: a failed load must neither clear the map
    // nor add X to it.
    vqsEnv.load(wide(dir / "good.xml"), vqsEnv.globalClasses);
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        if (!content.empty())
            writeFile(dir / name, content);
        vqsEnv.load(wide(dir / name), vqsEnv.globalClasses);
        EXPECT_TRUE(traced("Cannot load environment file " + (dir / name).string()));
        EXPECT_EQ(vqsEnv.globalClasses.size(), 1);
        EXPECT_TRUE(vqsEnv.classExists(L"Kept"));
    }
}

TEST_F(EnvLoad, RelativeFilePathIsTakenAgainstTheWorkingFolder)
{
    writeFile(dir / "sub" / "c.xml", allClasses(R"(<ClassInfo Name="Rel"/>)"));
    // The working folder belongs to the whole process, so it is put back before the checks. The
    // folder named other does not exist: the path works because its dots are resolved in the text,
    // as Linux would not walk through a missing folder.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    vqsEnv.load(L"./other/../sub/c.xml", vqsEnv.globalClasses);
    vqsEnv.load(L"nothere.xml", vqsEnv.globalClasses);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(vqsEnv.classExists(L"Rel"));
    EXPECT_TRUE(traced("Cannot load environment file " + (dir / "nothere.xml").string()));
}

// A description that throws ends the file's reading with a load error, never the program, and
// takes nothing away: the classes read before it stay, and so does the class it would replace.
TEST_F(EnvLoad, MalformedDescriptionIsReportedAndReplacesNothing)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty class name", R"(<ClassInfo Name=""/>)"},
        {"method without name", R"(<ClassInfo Name="Old"><Methods><Method Doc="d"/></Methods></ClassInfo>)"},
        {"event with empty name", R"(<ClassInfo Name="Old"><Events><Event Name=""/></Events></ClassInfo>)"},
        {"property without name", R"(<ClassInfo Name="Old"><Properties><Property/></Properties></ClassInfo>)"},
        {"parameter without name",
         R"(<ClassInfo Name="Old"><Methods><Method Name="m"><Property/></Method></Methods></ClassInfo>)"},
    };
    for (const auto& [label, bad] : cases) {
        SCOPED_TRACE(label);
        // SetUp runs once for the whole test, so the classes are emptied here for each case;
        // otherwise Before from one case would satisfy the check in the next.
        vqsEnv.clear();
        writeFile(dir / "old.xml", allClasses(R"(<ClassInfo Name="Old" Extends="Original"/>)"));
        writeFile(dir / "new.xml", allClasses(R"(<ClassInfo Name="Before"/>)" + bad + R"(<ClassInfo Name="After"/>)"));
        vqsEnv.load(wide(dir / "old.xml"), vqsEnv.projectClasses);
        vqsEnv.load(wide(dir / "new.xml"), vqsEnv.projectClasses);

        EXPECT_TRUE(traced("Cannot load environment file " + (dir / "new.xml").string()));
        EXPECT_TRUE(vqsEnv.classExists(L"Before"));
        EXPECT_FALSE(vqsEnv.classExists(L"After"));
        ASSERT_TRUE(vqsEnv.classExists(L"Old"));
        EXPECT_EQ(vqsEnv.findClass(L"Old")->parentName, L"Original");
    }
    EXPECT_TRUE(traced("ENV: Invalid class description in " + (dir / "new.xml").string()));
    EXPECT_TRUE(traced("ENV: Invalid method description in " + (dir / "new.xml").string()));
}

TEST_F(EnvLoad, FolderLoadsItsXmlFilesSortedByNameWithOneRecordEach)
{
    const auto folder = dir / "classinfo";
    const std::string second = allClasses(R"(<ClassInfo Name="Same" Extends="FromB"/><ClassInfo Name="B"/>)");
    // b.xml is written before a.xml so that creation order differs from name order. The last three
    // entries must be passed over: a wrong extension, a leading dot, and a folder whose name ends
    // in .xml.
    writeFile(folder / "b.xml", second);
    writeFile(folder / "a.xml", allClasses(R"(<ClassInfo Name="Same" Extends="FromA"/>)"));
    writeFile(folder / "c.txt", allClasses(R"(<ClassInfo Name="NotXmlName"/>)"));
    writeFile(folder / ".hidden.xml", allClasses(R"(<ClassInfo Name="Hidden"/>)"));
    std::filesystem::create_directories(folder / "sub.xml");
    vqsEnv.loadCustomClassXmlDir(wide(folder), vqsEnv.projectClasses, vqsEnv.projectClassFiles);

    ASSERT_EQ(vqsEnv.projectClassFiles.size(), 2u);
    EXPECT_EQ(vqsEnv.projectClassFiles[0]->fileName, L"a.xml");
    EXPECT_EQ(vqsEnv.projectClassFiles[1]->fileName, L"b.xml");
    EXPECT_EQ(Omrel::toUtf8(vqsEnv.projectClassFiles[1]->xml), second);
    EXPECT_EQ(vqsEnv.findClass(L"Same")->parentName, L"FromB");
    EXPECT_TRUE(vqsEnv.classExists(L"B"));
    EXPECT_FALSE(vqsEnv.classExists(L"NotXmlName"));
    EXPECT_FALSE(vqsEnv.classExists(L"Hidden"));
    EXPECT_TRUE(traced("ENV: Looking for custom class files in: " + folder.string()));
    EXPECT_TRUE(traced("ENV: Loading custom classes file: a.xml"));
    EXPECT_TRUE(traced("Overriding class Same info"));
    EXPECT_EQ(combinedLength(), 2);
}

TEST_F(EnvLoad, EmptyFileIsSkippedButAFileThatDoesNotParseKeepsItsRecord)
{
    const auto folder = dir / "classinfo";
    writeFile(folder / "empty.xml", "");
    writeFile(folder / "broken.xml", "<AllClasses>");
    // UTF-16 little-endian with its byte order mark. The length is given because the text holds
    // zero bytes, and without it the string would end at the first one: 2 bytes of mark plus 13
    // characters of 2 bytes make 28.
    writeFile(folder / "utf16.xml", std::string("\xFF\xFE<\0A\0l\0l\0C\0l\0a\0s\0s\0e\0s\0/\0>\0", 28));
    vqsEnv.loadCustomClassXmlDir(wide(folder), vqsEnv.projectClasses, vqsEnv.projectClassFiles);

    // broken.xml has a record though it gave no classes, and empty.xml has none. The record of
    // utf16.xml holds the decoded text without the mark.
    ASSERT_EQ(vqsEnv.projectClassFiles.size(), 2u);
    EXPECT_EQ(vqsEnv.projectClassFiles[0]->fileName, L"broken.xml");
    EXPECT_EQ(vqsEnv.projectClassFiles[1]->xml, L"<AllClasses/>");
    EXPECT_TRUE(traced("ENV: Empty or Invalid custom classes file: empty.xml"));
    EXPECT_TRUE(traced("Cannot load environment file " + (folder / "broken.xml").string()));
}

TEST_F(EnvLoad, MissingFolderIsTracedAndLeavesTheCombinedListAsItWas)
{
    writeFile(dir / "global" / "a.xml", allClasses(R"(<ClassInfo Name="G"/>)"));
    vqsEnv.loadCustomClassXmlDir(wide(dir / "global"), vqsEnv.globalClasses, vqsEnv.globalClassFiles);
    writeFile(dir / "project" / "p.xml", allClasses(R"(<ClassInfo Name="P"/>)"));
    vqsEnv.reloadProjectCustom(wide(dir / "project"));
    ASSERT_EQ(combinedLength(), 2);

    // A missing folder empties the project classes and records but leaves the combined list
    // unbuilt, so that list still counts p.xml next to a.xml.
    vqsEnv.reloadProjectCustom(wide(dir / "gone"));
    EXPECT_EQ(vqsEnv.projectClasses.size(), 0);
    EXPECT_EQ(vqsEnv.projectClassFiles.size(), 0u);
    EXPECT_TRUE(traced("ENV: Custom classes xml directory " + (dir / "gone").string() + " does not exists."));
    EXPECT_TRUE(traced("ENV: Loading project class information..."));
    EXPECT_EQ(combinedLength(), 2);
    EXPECT_TRUE(vqsEnv.classExists(L"G"));
}

TEST_F(EnvLoad, RelativeFolderIsTakenAgainstTheProgramsFolder)
{
    writeFile(dir / "classinfo" / "a.xml", allClasses(R"(<ClassInfo Name="R"/>)"));
    // Built relative to the program's folder, unlike the single file given to load, which is taken
    // against the working folder.
    const auto relative = std::filesystem::relative(dir / "classinfo", executableFolder());
    ASSERT_TRUE(relative.is_relative());
    vqsEnv.loadCustomClassXmlDir(wide(relative), vqsEnv.projectClasses, vqsEnv.projectClassFiles);
    EXPECT_TRUE(vqsEnv.classExists(L"R"));
}

TEST_F(EnvLoad, GlobalLoadReadsTheDataFileThenTheClassFolderAndProjectRecordsFollow)
{
    const auto data = dir / "data";
    writeFile(data / "flex_classes.xml", allClasses(R"(<ClassInfo Name="Button" Extends="Global"/><ClassInfo Name="Only"/>)"));
    writeFile(data / "classinfo" / "extra.xml", allClasses(R"(<ClassInfo Name="Button" Extends="Folder"/>)"));
    writeFile(dir / "project" / "p1.xml", allClasses(R"(<ClassInfo Name="Button" Extends="Project"/>)"));
    writeFile(dir / "project" / "p2.xml", allClasses(R"(<ClassInfo Name="P2"/>)"));
    // Loaded first to show that loadGlobal drops the project classes, so the project has to be
    // loaded again after it.
    vqsEnv.reloadProjectCustom(wide(dir / "project"));
    vqsEnv.loadGlobal(wide(data));

    EXPECT_EQ(vqsEnv.projectClasses.size(), 0);
    EXPECT_EQ(vqsEnv.globalClasses.size(), 2);
    EXPECT_EQ(vqsEnv.findClass(L"Button")->parentName, L"Folder");
    // The one record is extra.xml: flex_classes.xml gives classes but no record, so it is missing
    // from the combined list too.
    ASSERT_EQ(vqsEnv.globalClassFiles.size(), 1u);

    vqsEnv.reloadProjectCustom(wide(dir / "project"));
    EXPECT_EQ(vqsEnv.findClass(L"Button")->parentName, L"Project");
    const std::optional<VqsEnvClassFiles> combined = vqsEnv.getDualData();
    ASSERT_TRUE(combined);
    ASSERT_EQ(combined->size(), 3u);
    EXPECT_EQ((*combined)[0]->fileName, L"extra.xml");
    EXPECT_EQ((*combined)[1]->fileName, L"p1.xml");
    EXPECT_EQ((*combined)[2]->fileName, L"p2.xml");

    // The project's Button hid the global one without overwriting it, so clearing the project
    // brings the parent Folder back. The combined list shrinks to extra.xml at the same time.
    vqsEnv.clearProjectCustom();
    EXPECT_FALSE(vqsEnv.classExists(L"P2"));
    EXPECT_EQ(vqsEnv.findClass(L"Button")->parentName, L"Folder");
    EXPECT_EQ(combinedLength(), 1);
    EXPECT_TRUE(traced("ENV: Global class information loaded"));

    vqsEnv.clear();
    // After clear there is no list at all, which differs from a list of length 0.
    EXPECT_FALSE(vqsEnv.getDualData());
    EXPECT_EQ(vqsEnv.globalClassFiles.size(), 0u);
}

// A load asked to stop (the program is ending) stops between two classes, says nothing of it, and
// reads no further file.
TEST_F(EnvLoad, ALoadAskedToStopEndsBetweenClassesAndReadsNoFurtherFile)
{
    writeFile(dir / "a.xml", allClasses(R"(<ClassInfo Name="A1"/><ClassInfo Name="A2"/><ClassInfo Name="A3"/>)"));
    writeFile(dir / "b.xml", allClasses(R"(<ClassInfo Name="B"/>)"));
    // Static so that the lambda can use it without a capture. It is set to 0 in a statement of its
    // own because the initialiser would not run again if the test were repeated in one process.
    static int asked = 0;
    asked = 0;
    // Stops at the second class's question.
    setProgramStopTest([] { return ++asked >= 2; });
    // The counter answers no at the first question and yes from then on, so the answer is still
    // yes when the turn of b.xml comes.
    vqsEnv.loadCustomClassXmlDir(wide(dir.path), vqsEnv.projectClasses, vqsEnv.projectClassFiles);
    // Removed at once, or later loads in the same process would be stopped too.
    setProgramStopTest(nullptr);
    EXPECT_FALSE(vqsEnv.classExists(L"B"));
    EXPECT_FALSE(vqsEnv.classExists(L"A3"));
    EXPECT_FALSE(traced("Cannot load environment file"));
}

// The class files of both folders travel to the agent in one frame: a file that would make them
// larger together than it carries is left out with the load error, and the agent still gets the rest.
TEST_F(EnvLoad, AClassFileThatWouldMakeTheListLargerThanTheAgentLinkCarriesIsLeftOut)
{
    // Two of these make 50 MB against a bound of 48 MB, while one alone fits. The global folder is
    // loaded first, so a.xml takes its share and b.xml is refused; c.xml is small enough to fit
    // after it.
    const std::string halfOfTheList(25 * 1024 * 1024, 'A');
    writeFile(dir / "global" / "a.xml", allClasses(R"(<ClassInfo Name="A" Extends=")" + halfOfTheList + R"("/>)"));
    writeFile(dir / "project" / "b.xml", allClasses(R"(<ClassInfo Name="B" Extends=")" + halfOfTheList + R"("/>)"));
    writeFile(dir / "project" / "c.xml", allClasses(R"(<ClassInfo Name="C"/>)"));
    vqsEnv.loadCustomClassXmlDir(wide(dir / "global"), vqsEnv.globalClasses, vqsEnv.globalClassFiles);
    vqsEnv.loadCustomClassXmlDir(wide(dir / "project"), vqsEnv.projectClasses, vqsEnv.projectClassFiles);
    EXPECT_TRUE(vqsEnv.classExists(L"A"));
    // The refused file loses its class as well as its record, which leaves a.xml and c.xml in the
    // combined list.
    EXPECT_FALSE(vqsEnv.classExists(L"B"));
    EXPECT_TRUE(vqsEnv.classExists(L"C"));
    EXPECT_EQ(combinedLength(), 2);
    // The bound counts the text the agent gets, in UTF-8, not the files' bytes, and the reason says so.
    EXPECT_TRUE(traced("Cannot load environment file " + (dir / "project" / "b.xml").string() +
                       ": The class files of the program and the project together would hold more than 48 MB of "
                       "text as UTF-8."));
}
