#include "env_fixture.h"

#include "support/file_size_limit.h"

#include <algorithm>

#include <wx/log.h>
#include <wx/xml/xml.h>

using namespace envtest;

namespace {

// The cache file's children: element name and "Name" ("-" when absent), in order.
std::vector<std::string> cacheChildren(const std::filesystem::path& cache)
{
    wxXmlDocument document;
    wxLogNull quiet;
    if (!document.Load(cache.string()) || !document.GetRoot() || document.GetRoot()->GetName() != "AllClasses")
        return {"unreadable"};
    std::vector<std::string> out;
    for (wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE)
            out.push_back(child->GetName().ToStdString() + ":" + child->GetAttribute("Name", "-").ToStdString());
    return out;
}

// The system calls that wrote made by this thread so far; -1 when the system does not count them.
long writeCalls()
{
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscw:")
            return value;
    return -1;
}

// Received descriptions of about a megabyte in all, each of a class of many methods.
Omrel::Containers::Vector<std::wstring> largeDescriptions(int classes)
{
    Omrel::Containers::Vector<std::wstring> texts;
    for (int i = 0; i < classes; ++i) {
        std::wstring text = L"<ClassInfo Name=\"Large" + std::to_wstring(i) + L"\"><Methods>";
        for (int m = 0; m < 40000 / classes; ++m)
            text += L"<Method Name=\"method" + std::to_wstring(m) + L"\"/>";
        texts.push_back(text + L"</Methods></ClassInfo>");
    }
    return texts;
}

int callbackCalls = 0;
void countCallback()
{
    ++callbackCalls;
}

class EnvReceived : public EnvTest {
protected:
    void SetUp() override
    {
        EnvTest::SetUp();
        callbackCalls = 0;
        vqsEnv.projectClassListChanged = countCallback;
        // The project's folder exists; only its class folder is made when missing.
        std::filesystem::create_directories(folder.parent_path());
    }
    void receive(std::initializer_list<std::wstring> texts)
    {
        vqsEnv.addProjectCustomXMLs(wide(folder), Omrel::Containers::Vector<std::wstring>(texts));
    }
    std::wstring parentOf(const std::wstring& name) const
    {
        VqsEnv::ReadGuard guard(vqsEnv);
        const VqsEnvClass* cls = vqsEnv.findClass(name);
        return cls ? cls->parentName : L"<none>";
    }

    // Whether a line traced after the first ones starts with the text.
    bool tracedSince(size_t first, const std::string& start) const
    {
        const std::vector<std::string> lines = traces();
        return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(std::min(first, lines.size())), lines.end(),
                           [&](const std::string& line) { return line.starts_with(start); });
    }

    std::filesystem::path folder = dir / "project" / "classinfo";
    std::filesystem::path cache = folder / "_cachedClassInfo.xml";
};

} // namespace

TEST_F(EnvReceived, NoTextsStillWriteAnEmptyCacheAndSignal)
{
    receive({});
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(cacheChildren(cache), std::vector<std::string>{});
    EXPECT_EQ(callbackCalls, 1);
    EXPECT_EQ(combinedLength(), 0);
}

TEST_F(EnvReceived, ReceivedClassReplacesItsCacheElementAndTheFolderClass)
{
    writeFile(cache, allClasses(R"(<ClassInfo Name="X" Extends="Old"/><ClassInfo Name="Y"/><ClassInfo/>)"));
    vqsEnv.reloadProjectCustom(wide(folder));
    ASSERT_EQ(parentOf(L"X"), L"Old");

    receive({LR"(<ClassInfo Name="X" Extends="New"><Methods><Method Name="m"/></Methods></ClassInfo>)"});
    EXPECT_EQ(cacheChildren(cache), (std::vector<std::string>{"ClassInfo:Y", "ClassInfo:-", "ClassInfo:X"}));
    EXPECT_EQ(parentOf(L"X"), L"New");
    EXPECT_TRUE(vqsEnv.classExists(L"Y"));
    EXPECT_TRUE(traced("Overriding class X info from application"));
    EXPECT_TRUE(traced("Invalid node found"));
    EXPECT_EQ(callbackCalls, 1);
}

TEST_F(EnvReceived, RootsWithoutANameAreDiscarded)
{
    writeFile(cache, allClasses(R"(<ClassInfo Name="Y"/>)"));
    receive({LR"(<ClassInfo Extends="A"/>)", LR"(<ClassInfo Name="" Extends="B"/>)"});
    EXPECT_EQ(cacheChildren(cache), (std::vector<std::string>{"ClassInfo:Y"}));
    EXPECT_EQ(vqsEnv.projectClasses.size(), 0);
    EXPECT_EQ(callbackCalls, 1);
}

// Reading a class file stops at a class that does not read (an empty name, a nameless method): kept in
// the cache, such an element would hide every class received after it from the next opening.
TEST_F(EnvReceived, CacheElementThatDoesNotReadAsAClassIsDroppedSoThoseAfterItReadBack)
{
    writeFile(cache, allClasses(R"(<ClassInfo Name="Bad"><Methods><Method/></Methods></ClassInfo>)"
                                R"(<ClassInfo Name=""/><ClassInfo Name="Y"/><ClassInfo/>)"));
    receive({LR"(<ClassInfo Name="X"/>)"});
    EXPECT_EQ(cacheChildren(cache), (std::vector<std::string>{"ClassInfo:Y", "ClassInfo:-", "ClassInfo:X"}));

    vqsEnv.reloadProjectCustom(wide(folder));
    EXPECT_TRUE(vqsEnv.classExists(L"Y"));
    EXPECT_TRUE(vqsEnv.classExists(L"X"));
}

TEST_F(EnvReceived, TwoDescriptionsOfOneClassKeepTheSecondNowAndAfterReloading)
{
    receive({LR"(<ClassInfo Name="Z" Extends="First"/>)", LR"(<ClassInfo Name="Z" Extends="Second"/>)"});
    EXPECT_EQ(cacheChildren(cache), (std::vector<std::string>{"ClassInfo:Z", "ClassInfo:Z"}));
    EXPECT_EQ(parentOf(L"Z"), L"Second");

    vqsEnv.reloadProjectCustom(wide(folder));
    EXPECT_EQ(parentOf(L"Z"), L"Second");
    ASSERT_EQ(vqsEnv.projectClassFiles.size(), 1u);

    receive({LR"(<ClassInfo Name="Z" Extends="Third"/>)"});
    EXPECT_EQ(cacheChildren(cache), (std::vector<std::string>{"ClassInfo:Z"}));
}

TEST_F(EnvReceived, RootOfAnotherElementNameIsAClassButNeverReplacedInTheCache)
{
    receive({LR"(<Component Name="W" Extends="E1"/>)"});
    EXPECT_EQ(parentOf(L"W"), L"E1");
    receive({LR"(<Component Name="W" Extends="E2"/>)"});
    EXPECT_EQ(parentOf(L"W"), L"E2");
    EXPECT_EQ(cacheChildren(cache), (std::vector<std::string>{"Component:W", "Component:W"}));

    vqsEnv.reloadProjectCustom(wide(folder));
    EXPECT_FALSE(vqsEnv.classExists(L"W"));
}

TEST_F(EnvReceived, ReceivedClassHidesTheGlobalOneOfItsName)
{
    writeFile(dir / "g.xml", allClasses(R"(<ClassInfo Name="FlexButton" Extends="Global"/>)"));
    vqsEnv.load(wide(dir / "g.xml"), vqsEnv.globalClasses);
    receive({LR"(<ClassInfo Name="FlexButton" Extends="App"/>)"});
    EXPECT_EQ(parentOf(L"FlexButton"), L"App");
    VqsEnvClass* global = nullptr;
    ASSERT_TRUE(vqsEnv.globalClasses.find(L"FlexButton", global));
    EXPECT_EQ(global->parentName, L"Global");
}

TEST_F(EnvReceived, RelativeCacheFolderIsTakenAgainstTheProgramsFolder)
{
    const auto exe = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    vqsEnv.addProjectCustomXMLs(wide(std::filesystem::relative(folder, exe)), {LR"(<ClassInfo Name="R"/>)"});
    EXPECT_EQ(cacheChildren(cache), std::vector<std::string>{"ClassInfo:R"});
}

// Regression: the merged cache was written through a link at its name, so a cache linked to the
// global class file, or to any other file, changed that file. The cache is the program's own: the
// link is replaced by the cache, and the file it led to stays as it was.
TEST_F(EnvReceived, ALinkAtTheCachesNameIsReplacedNeverWrittenThrough)
{
    const std::filesystem::path elsewhere = dir / "data" / "flex_classes.xml";
    const std::string kept = allClasses(R"(<ClassInfo Name="Global"/>)");
    writeFile(elsewhere, kept);
    std::filesystem::create_directories(folder);
    struct Case {
        const char* what;
        std::filesystem::path target;
        std::vector<std::string> cached;
        // A link that leads nowhere reads as no cache: it is kept aside, as an unreadable cache is.
        bool keptAside;
    };
    const Case cases[] = {
        {"a link to a class file", elsewhere, {"ClassInfo:Global", "ClassInfo:X"}, false},
        {"a link to nothing", dir / "data" / "new.xml", {"ClassInfo:X"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(cache);
        std::filesystem::create_symlink(c.target, cache);
        receive({LR"(<ClassInfo Name="X"/>)"});
        EXPECT_FALSE(std::filesystem::is_symlink(cache));
        EXPECT_EQ(cacheChildren(cache), c.cached);
        EXPECT_EQ(readFile(elsewhere), kept);
        EXPECT_FALSE(std::filesystem::exists(dir / "data" / "new.xml"));
        EXPECT_EQ(std::filesystem::is_symlink(folder / "_cachedClassInfo.xml.bad"), c.keptAside);
    }
}

// Regression: a cache that was a folder, beside a folder of the aside name that held something, could
// never be moved aside: every run said the cache was a folder and received classes were never stored.
TEST_F(EnvReceived, ACacheFolderIsMovedAsideUnderAFreeName)
{
    for (const char* taken : {"_cachedClassInfo.xml.bad", "_cachedClassInfo.xml.bad.1"})
        writeFile(folder / taken / "kept.txt", taken);
    std::filesystem::create_symlink("nowhere", folder / "_cachedClassInfo.xml.bad.2");
    writeFile(cache / "inside.txt", "the cache's folder");
    receive({LR"(<ClassInfo Name="X"/>)"});
    EXPECT_EQ(readFile(folder / "_cachedClassInfo.xml.bad.3" / "inside.txt"), "the cache's folder");
    EXPECT_EQ(readFile(folder / "_cachedClassInfo.xml.bad" / "kept.txt"), "_cachedClassInfo.xml.bad");
    EXPECT_EQ(readFile(folder / "_cachedClassInfo.xml.bad.1" / "kept.txt"), "_cachedClassInfo.xml.bad.1");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "_cachedClassInfo.xml.bad.2"));
    EXPECT_EQ(cacheChildren(cache), std::vector<std::string>{"ClassInfo:X"});
    EXPECT_TRUE(traced("Cannot load environment file " + cache.string() + ": Is a directory"));
    // The next run finds the cache it stored and says nothing of it.
    const size_t before = traces().size();
    receive({LR"(<ClassInfo Name="Y"/>)"});
    EXPECT_EQ(cacheChildren(cache), (std::vector<std::string>{"ClassInfo:X", "ClassInfo:Y"}));
    EXPECT_FALSE(tracedSince(before, "Cannot load environment file"));
}

// An unreadable cache, or one with another root, is moved aside and reported instead of being
// overwritten; the merge goes on with a new cache.
TEST_F(EnvReceived, UnusableCacheIsKeptAsideAndReported)
{
    const std::vector<std::string> contents = {"<AllClasses><ClassInfo Name=\"Y\">", "<Other><ClassInfo Name=\"Y\"/></Other>"};
    for (size_t i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE(contents[i]);
        writeFile(cache, contents[i]);
        receive({LR"(<ClassInfo Name="X"/>)"});
        const auto aside = folder / (i == 0 ? "_cachedClassInfo.xml.bad" : "_cachedClassInfo.xml.bad.1");
        EXPECT_EQ(readFile(aside), contents[i]);
        EXPECT_EQ(cacheChildren(cache), std::vector<std::string>{"ClassInfo:X"});
        EXPECT_TRUE(traced("Cannot load environment file " + cache.string()));
    }
    vqsEnv.reloadProjectCustom(wide(folder));
    EXPECT_EQ(vqsEnv.projectClassFiles.size(), 1u);
}

// A received class that cannot be built is reported and skipped; it takes neither the class of
// its name nor that class's cache element away, and the other received classes still merge.
TEST_F(EnvReceived, MalformedOrUnparsableDescriptionIsReportedAndReplacesNothing)
{
    writeFile(cache, allClasses(R"(<ClassInfo Name="X" Extends="Old"/>)"));
    vqsEnv.reloadProjectCustom(wide(folder));
    receive({LR"(<ClassInfo Name="X"><Methods><Method/></Methods></ClassInfo>)", LR"(<ClassInfo Name="Broken">)",
             LR"(<ClassInfo Name="Good"/>)"});

    EXPECT_EQ(parentOf(L"X"), L"Old");
    EXPECT_TRUE(vqsEnv.classExists(L"Good"));
    EXPECT_FALSE(vqsEnv.classExists(L"Broken"));
    EXPECT_EQ(cacheChildren(cache), (std::vector<std::string>{"ClassInfo:X", "ClassInfo:Good"}));
    // The report names what came from the application, not the cache it would have joined.
    EXPECT_TRUE(traced("Invalid method description received from application: "
                       "<ClassInfo Name=\"X\"><Methods><Method/></Methods></ClassInfo>"));
    EXPECT_TRUE(traced("Class description that does not parse received from application: <ClassInfo Name=\"Broken\">"));
    EXPECT_FALSE(traced("Cannot load environment file"));
    EXPECT_EQ(callbackCalls, 1);
}

// Regression: a description nested far beyond any real one crashed the cache's writer, which
// recurses per level, and left a huge temporary file beside the cache.
TEST_F(EnvReceived, DescriptionNestedDeeperThanAnyRealOneIsRefusedAndLeavesNothingBehind)
{
    const auto nested = [](int depth, bool closed) {
        std::wstring text = L"<ClassInfo Name=\"Deep\"><Methods>";
        for (int i = 2; i < depth; ++i)
            text += L"<Method Name=\"m\">";
        if (closed) {
            for (int i = 2; i < depth; ++i)
                text += L"</Method>";
            text += L"</Methods></ClassInfo>";
        }
        return text;
    };
    struct Case {
        int depth;
        bool closed;
        bool taken;
    };
    const Case cases[] = {{32, true, true}, {33, true, false}, {100000, true, false}, {100000, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << (c.closed ? " closed" : " unclosed"));
        std::filesystem::remove(cache);
        vqsEnv.reloadProjectCustom(wide(folder));
        const size_t tracedBefore = traces().size();
        receive({nested(c.depth, c.closed), LR"(<ClassInfo Name="Good"/>)"});
        EXPECT_EQ(vqsEnv.classExists(L"Deep"), c.taken);
        EXPECT_TRUE(vqsEnv.classExists(L"Good"));
        EXPECT_EQ(cacheChildren(cache), c.taken ? (std::vector<std::string>{"ClassInfo:Deep", "ClassInfo:Good"})
                                                : std::vector<std::string>{"ClassInfo:Good"});
        EXPECT_EQ(tracedSince(tracedBefore, "Class description nested deeper than 32 levels received from "
                                            "application: <ClassInfo Name=\"Deep\"><Methods><Method Name=\"m\">"),
                  !c.taken);
        EXPECT_FALSE(std::filesystem::exists(folder / "_cachedClassInfo.xml.tmp"));
    }
}

// Regression: each received class walked the whole cache to join its end, so a connect with tens
// of thousands of classes held the main loop for a minute. The order is the one received.
TEST_F(EnvReceived, ManyDescriptionsJoinTheCacheInTheOrderReceived)
{
    writeFile(cache, allClasses(R"(<ClassInfo Name="Kept"/><ClassInfo Name="C1"/>)"));
    constexpr int count = 60000;
    Omrel::Containers::Vector<std::wstring> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(L"<ClassInfo Name=\"C" + std::to_wstring(i) + L"\" Extends=\"FlexButton\"/>");
    vqsEnv.addProjectCustomXMLs(wide(folder), texts);
    const std::vector<std::string> children = cacheChildren(cache);
    ASSERT_EQ(children.size(), static_cast<size_t>(count + 1));
    EXPECT_EQ(children[0], "ClassInfo:Kept");
    EXPECT_EQ(children[1], "ClassInfo:C0");
    EXPECT_EQ(children[2], "ClassInfo:C1");
    EXPECT_EQ(children.back(), "ClassInfo:C" + std::to_string(count - 1));
    EXPECT_TRUE(vqsEnv.classExists(L"C59999"));
}

// Regression: the cache went to its file a few bytes at a time, millions of system calls for a cache
// of twenty megabytes, which held a run at the bound of stored descriptions past its time limit.
TEST_F(EnvReceived, ALargeCacheIsWrittenInAFewLargePieces)
{
    const Omrel::Containers::Vector<std::wstring> texts = largeDescriptions(4);
    const long before = writeCalls();
    ASSERT_GE(before, 0) << "no count of write calls here";
    vqsEnv.addProjectCustomXMLs(wide(folder), texts);
    const long calls = writeCalls() - before;
    const auto size = std::filesystem::file_size(cache);
    ASSERT_GT(size, 1u << 20);
    EXPECT_LT(calls, 100) << size << " bytes";
    EXPECT_EQ(cacheChildren(cache).size(), 4u);
}

// Caches written before and after read alike: the file is the toolkit writer's text byte for byte,
// with comments, mixed text, entities, character references, CDATA and names outside ASCII.
TEST_F(EnvReceived, TheCacheIsTheToolkitWritersTextByteForByte)
{
    const std::filesystem::path data = std::filesystem::path(VANQUIL_TEST_DATA) / "vqs";
    writeFile(cache, readFile(data / "class_cache_before.xml"));
    receive({L"<ClassInfo Name=\"Replaced\" Extends=\"Caf\u00e9\u540d\"><Properties><Property "
             L"Name=\"tab&#9;and&#10;line\" Type=\"String\"/></Properties></ClassInfo>",
             L"<ClassInfo Name=\"\u540d\u524d\" Extends=\"FlexButton\"><Events><Event Name=\"changed\"><Argument "
             L"Name=\"a\" Type=\"Object\"/></Event></Events><Description><![CDATA[raw <text> & "
             L"\"more\"]]></Description></ClassInfo>",
             L"<ClassInfo Name=\"Quotes\" Extends=\"A&amp;B &lt;C&gt; &quot;D&quot; &apos;E&apos;\">Text &amp; "
             L"more</ClassInfo>"});
    EXPECT_EQ(readFile(cache), readFile(data / "class_cache_after.xml"));
}

// A write that fails part way (a file size limit) leaves the old cache whole and nothing beside it;
// the received classes are still there to use.
TEST_F(EnvReceived, AFailedWriteLeavesTheOldCacheWhole)
{
    const std::string old = allClasses(R"(<ClassInfo Name="Old"/>)");
    writeFile(cache, old);
    const int status = runWithFileSizeLimit(256 * 1024, [&] {
        vqsEnv.addProjectCustomXMLs(wide(folder), largeDescriptions(2));
        return vqsEnv.classExists(L"Large1") && callbackCalls == 1 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(cache), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(EnvReceived, CacheFolderThatCannotBeMadeStillAddsTheClasses)
{
    const auto nowhere = dir / "missing" / "project" / "classinfo";
    vqsEnv.addProjectCustomXMLs(wide(nowhere), {LR"(<ClassInfo Name="Q"/>)"});
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_TRUE(vqsEnv.classExists(L"Q"));
    EXPECT_EQ(callbackCalls, 1);
}

// The cache file is read whatever encoding it declares; saved in that one, a received name that it
// cannot hold left the attribute open and the whole file unreadable.
class EnvReceivedEncoding : public EnvReceived, public testing::WithParamInterface<const char*> {};

TEST_P(EnvReceivedEncoding, CacheDeclaringAnotherEncodingReadsBackNamesOutsideIt)
{
    writeFile(cache, std::string("<?xml version=\"1.0\" encoding=\"") + GetParam() +
                         "\"?>\n<AllClasses><ClassInfo Name=\"Old\"/></AllClasses>\n");
    vqsEnv.reloadProjectCustom(wide(folder));
    ASSERT_TRUE(vqsEnv.classExists(L"Old"));
    receive({L"<ClassInfo Name=\"Caf\u00e9\u540d\"><Methods><Method Name=\"\u540d\"/></Methods></ClassInfo>"});

    vqsEnv.reloadProjectCustom(wide(folder));
    EXPECT_TRUE(vqsEnv.classExists(L"Old"));
    VqsEnv::ReadGuard guard(vqsEnv);
    const VqsEnvClass* received = vqsEnv.findClass(L"Caf\u00e9\u540d");
    ASSERT_NE(received, nullptr);
    EXPECT_NE(received->findMethod(L"\u540d"), nullptr);
    EXPECT_FALSE(traced("Cannot load environment file"));
}

INSTANTIATE_TEST_SUITE_P(Declared, EnvReceivedEncoding, testing::Values("ISO-8859-1", "US-ASCII", "PTF-8"));

// A cache nested deeper than classes go is refused for its depth, kept aside whole, and a new cache
// of the received classes is written, not the old one's tree again (whose indentation grew with its
// depth to hundreds of megabytes).
TEST_F(EnvReceived, ACacheNestedDeeperThanClassesGoIsKeptAsideAndANewOneWritten)
{
    std::string deep = "<AllClasses>";
    for (int level = 0; level < 20000; ++level)
        deep += "<x>";
    for (int level = 0; level < 20000; ++level)
        deep += "</x>";
    deep += "</AllClasses>";
    writeFile(cache, deep);
    receive({LR"(<ClassInfo Name="X"/>)"});
    EXPECT_EQ(readFile(folder / "_cachedClassInfo.xml.bad"), deep);
    EXPECT_EQ(cacheChildren(cache), std::vector<std::string>{"ClassInfo:X"});
    EXPECT_LT(std::filesystem::file_size(cache), 1000u);
    EXPECT_TRUE(traced("Cannot load environment file " + cache.string() + ": Elements nested deeper than 32 levels."));
}

// A merge that would make the cache larger than a class file may be, which no later load would read,
// keeps the old cache and says so; the received classes are known all the same.
TEST_F(EnvReceived, ACacheThatWouldPassItsBoundIsNotWrittenAndTheOldOneStays)
{
    receive({LR"(<ClassInfo Name="Old"/>)"});
    const std::string old = readFile(cache);
    const std::wstring methods(17 * 1024 * 1024, L'm');
    receive({L"<ClassInfo Name=\"Big1\" Doc=\"" + methods + L"\"/>",
             L"<ClassInfo Name=\"Big2\" Doc=\"" + methods + L"\"/>"});
    EXPECT_EQ(readFile(cache), old);
    EXPECT_TRUE(traced("Cannot save class cache " + cache.string() + ": it would be larger than 32 MB."));
    EXPECT_NE(parentOf(L"Big2"), L"<none>");
}

// Where the program refuses the cache's name, whatever stands there stays as it is, is neither read
// as the cache nor moved aside, and the received classes are still taken.
TEST_F(EnvReceived, ACacheNameThatIsRefusedIsLeftAloneAndTheRefusalSaid)
{
    writeFile(cache, "var kept = 1;\n");
    vqsEnv.cacheRefusal = [](const std::wstring&) { return std::wstring(L"The reason."); };
    receive({LR"(<ClassInfo Name="X"/>)"});
    EXPECT_EQ(readFile(cache), "var kept = 1;\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "_cachedClassInfo.xml.bad"));
    EXPECT_TRUE(traced("Cannot save class cache " + cache.string() + ": The reason."));
    EXPECT_NE(parentOf(L"X"), L"<none>");
    EXPECT_EQ(callbackCalls, 1);
}
