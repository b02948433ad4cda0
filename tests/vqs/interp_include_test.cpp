// include: file resolution, nesting, and what included files leave behind.

#include "interp_fixture.h"
#include "omrellib/_utf8.h"
#include "support/temp_dir.h"
#include "vqs/vqsincludes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

using namespace vqstest;
namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own. A test writes its scripts with write(), which remembers
// every path so that TearDown can drop its text from the source provider, and run() leaves the
// global object in globals, so num and str can read results after the parser is gone.
class IncludeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vqsincXXXXXX";
        root = mkdtemp(pattern);
        registerClassesOnce();
    }
    void TearDown() override
    {
        // Releases the run's values, script functions among them, before the texts they came from
        // are discarded.
        globals = VqsValue();
        for (const std::wstring& file : written)
            EXPECT_TRUE(vqsSourceProvider.discardFileContent(file));
        fs::remove_all(root);
    }

    // The relative path may name folders that do not exist yet. The returned path is the full one,
    // in the form that run() and the source provider take.
    std::wstring write(const std::string& relative, const std::string& text)
    {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        // The stream is a temporary: it is closed at the end of this statement, so the text is on
        // disk before a script can include it.
        std::ofstream(path) << text;
        written.push_back(Omrel::fromUtf8(path.string()));
        return written.back();
    }

    // Runs the file; the error text, empty when it ran through.
    std::wstring run(const std::wstring& file, const std::wstring& includePath = L"")
    {
        // The parser is given pointers to the observer and the stream. Being declared last, it is
        // destroyed first and does not outlive them.
        VqsRuntimeErrorObserver observer;
        VqsInputStream stream(file);
        VqsParser parser(&observer);
        parser.setInput(&stream);
        parser.setIncludePath(includePath);
        std::wstring error;
        try {
            VqsValue result;
            parser.run(result);
        } catch (const VqsException& e) {
            error = e.message;
        }
        // Taken after the catch, so the globals of a script that ended in an error can be read
        // too. The nesting limit test depends on that for its count.
        globals = parser.getGlobalObject();
        return error;
    }

    double num(const std::wstring& name) const { return globals.getProperty(nullptr, name).toNumber(); }
    std::wstring str(const std::wstring& name) const { return globals.getProperty(nullptr, name).toString(nullptr); }

    fs::path root;
    std::vector<std::wstring> written;
    VqsValue globals;
};

} // namespace

TEST_F(IncludeTest, TheIncludingFilesFolderComesBeforeTheIncludePath)
{
    // lib.vqs exists in both folders and only.vqs just in the include path, so one run shows the
    // preference and the fallback.
    write("a/lib.vqs", "var from = \"beside\";");
    write("path/lib.vqs", "var from = \"path\";");
    write("path/only.vqs", "var other = \"path\";");
    const std::wstring main = write("a/main.vqs", "include \"lib.vqs\"; include \"only.vqs\";");
    EXPECT_EQ(run(main, Omrel::fromUtf8((root / "path").string())), L"");
    EXPECT_EQ(str(L"from"), L"beside");
    EXPECT_EQ(str(L"other"), L"path");
}

TEST_F(IncludeTest, AnIncludedFileResolvesAgainstItsOwnFolder)
{
    // Both folders hold an inner.vqs. The include inside lib/outer.vqs must take the one in lib,
    // though the run started from the top folder.
    write("lib/inner.vqs", "var level = \"lib\";");
    write("inner.vqs", "var level = \"top\";");
    write("lib/outer.vqs", "include \"inner.vqs\";");
    const std::wstring main = write("main.vqs", "include \"lib/outer.vqs\";");
    EXPECT_EQ(run(main), L"");
    EXPECT_EQ(str(L"level"), L"lib");
}

TEST_F(IncludeTest, DotDotAndTildeAreResolvedFirst)
{
    write("shared/s.vqs", "var s = 1;");
    write("home/h.vqs", "var h = 2;");
    const std::wstring main = write("scripts/main.vqs", "include \"../shared/./s.vqs\"; include \"~/h.vqs\";");
    const char* oldHome = std::getenv("HOME");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = oldHome ? oldHome : "";
    setenv("HOME", (root / "home").c_str(), 1);
    const std::wstring error = run(main);
    // HOME is put back before the results are checked, so the changed value covers nothing but the
    // run.
    setenv("HOME", saved.c_str(), 1);
    EXPECT_EQ(error, L"");
    EXPECT_EQ(num(L"s"), 1);
    EXPECT_EQ(num(L"h"), 2);
}

TEST_F(IncludeTest, SelfInclusionStopsAtTheNestingLimit)
{
    write("self.vqs", "n = n + 1; include \"self.vqs\";");
    const std::wstring main = write("main.vqs", "var n = 0; include \"self.vqs\";");
    std::wstring error;
    // The nested includes recurse on the native stack, so the run is moved to the script stack.
    // The error comes back through the captured reference.
    vqsRunOnScriptStack([&] { error = run(main); });
    EXPECT_EQ(error, L"Maximum include nesting reached, possible endless recursion detected");
    // Each pass through self.vqs adds one before it includes itself again: 64 nested files run,
    // and the include in the 64th fails.
    EXPECT_EQ(num(L"n"), 64);
}

TEST_F(IncludeTest, DefinitionsStayAndEveryIncludeRunsTheFile)
{
    write("lib.vqs", "count = count + 1; function twice(x) { return 2 * x; }");
    // The first include takes its name from a variable, the second from a literal. Both run the
    // file, so count goes from 0 to 2.
    const std::wstring main =
        write("main.vqs", "var count = 0; var name = \"lib.vqs\"; include name; include \"lib.vqs\"; var r = twice(4);");
    EXPECT_EQ(run(main), L"");
    EXPECT_EQ(num(L"count"), 2);
    EXPECT_EQ(num(L"r"), 8);
}

TEST_F(IncludeTest, Errors)
{
    write("lib.vqs", "var a = 1;");
    write("stray.vqs", "var a = 1; }");
    EXPECT_EQ(run(write("m1.vqs", "include \"missing.vqs\";")), L"Cannot find file missing.vqs");
    // The percent signs must come out unchanged, which would fail if the file name were used as a
    // format string.
    EXPECT_EQ(run(write("m2.vqs", "include \"%s%n.vqs\";")), L"Cannot find file %s%n.vqs");
    EXPECT_EQ(run(write("m3.vqs", "include \"lib.vqs\" var b = 2;")), L"; expected");
    EXPECT_EQ(run(write("m4.vqs", "include;")), L"Expression expected");
    // The unmatched brace ends the statements of stray.vqs before its text ends, and an included
    // file has to be read to its end.
    EXPECT_EQ(run(write("m5.vqs", "include \"stray.vqs\";")), L"End of file expected");
}

TEST_F(IncludeTest, AThrowInAnIncludedFileIsCaughtAroundTheInclude)
{
    write("thrower.vqs", "throw \"bad\";");
    const std::wstring main =
        write("main.vqs", "var m = 0; try { include \"thrower.vqs\"; } catch (e) { m = e; } var after = 1;");
    EXPECT_EQ(run(main), L"");
    EXPECT_EQ(str(L"m"), L"bad");
    EXPECT_EQ(num(L"after"), 1);
}

// A call's return position is kept from call to call: one made from the included file must leave
// that file when a call from the main file takes it, follow edits of the main file only, and hold
// nothing back once its call has ended.
TEST_F(IncludeTest, AReturnPositionNamesTheCallersFileAfterACallFromAnotherAndGoesWithItsCall)
{
    // The callback below captures nothing, so whatever it shares with the test is static. The two
    // that change during a run are reset for a repeated test.
    static std::wstring lib, main;
    static std::vector<bool> edits;
    static int bodyVisits = 0;
    edits.clear();
    bodyVisits = 0;
    const std::string libText = "function twice(x) {\n  return x * 2;\n}\nvar fromLib = twice(1);\n";
    const std::string mainText = "include \"lib.vqs\";\nvar a = twice(2);\nvar after = a + 1;";
    static const std::wstring inserted = L"// moved\n";
    lib = write("lib.vqs", libText);
    main = write("main.vqs", mainText);
    static const int body = static_cast<int>(libText.find("return"));
    // The semicolon right after twice(1), where that call returns to. mainCallEnd is the same
    // place after twice(2).
    static const int libCallEnd = static_cast<int>(libText.find(";\n", libText.find("twice(1)")));
    static const int mainCallEnd = static_cast<int>(mainText.find(";\nvar after"));
    // Counted in the text as it is after the insertion: the statement starts at 37 and the
    // inserted line has 9 characters, so the callback sees it at 46.
    static const int afterCalls = static_cast<int>(mainText.find("var after") + inserted.size());
    VqsRuntimeErrorObserver observer;
    VqsInputStream stream(main);
    VqsParser parser(&observer);
    parser.setInput(&stream);
    parser.setExecCallback([](VqsParser* running, const VqsLexerPosBase& pos, int) {
        const auto edit = [](const std::wstring& file, int at) {
            // Replaces a semicolon with a semicolon: the text stays the same, and the result alone
            // tells whether the provider accepted a change at that place.
            edits.push_back(vqsSourceProvider.contentChanged(file, at, at + 1, L";"));
        };
        std::lock_guard lock(running->lexerMutex());
        // The first visit to the body belongs to the call in lib.vqs, the second to the one in
        // main.vqs.
        if (pos.m_FileName == lib && pos.m_Offset == body && ++bodyVisits == 2) {
            // Inside the call made from the main file.
            edit(lib, libCallEnd);
            // The one edit that must be refused, since the running call still has to return to
            // this place. The insertion at the start of the file is accepted and shifts that
            // return position.
            edit(main, mainCallEnd);
            edits.push_back(vqsSourceProvider.contentChanged(main, 0, 0, inserted));
        } else if (pos.m_FileName == main && pos.m_Offset == afterCalls) {
            edit(lib, libCallEnd);
            // The call has ended, so the same semicolon, now 9 characters further on, can be
            // edited.
            edit(main, mainCallEnd + static_cast<int>(inserted.size()));
        }
    });
    VqsValue result;
    parser.run(result);
    globals = parser.getGlobalObject();
    EXPECT_EQ(edits, (std::vector<bool>{true, false, true, true, true}));
    EXPECT_EQ(num(L"fromLib"), 2);
    EXPECT_EQ(num(L"after"), 5);
}

// Before a run: the files that a script includes by a literal name, found as the include statement
// finds them, each once however they include each other, and not the names that comments, strings
// or expressions hold. The scan leaves no text cached: the run reads the files as they are then.
TEST(IncludeScan, FindsWhatTheScriptsIncludeByALiteralName)
{
    TempDir dir;
    const auto write = [&](const std::string& relative, const std::string& text) {
        fs::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative) << text;
        return Omrel::fromUtf8((dir / relative).string());
    };
    // Of these names only a.vqs may be reported: the others stand in a comment, a string or an
    // expression, belong to no file, or name the script itself.
    const std::wstring script = write("s.vqs", "include \"a.vqs\"; // include \"comment.vqs\";\n"
                                               "var t = 'include \"string.vqs\";';\n"
                                               "include \"b\" + \".vqs\";\ninclude \"missing.vqs\";\ninclude \"s.vqs\";\n");
    const std::wstring a = write("a.vqs", "include \"sub/c.vqs\";\n");
    // One beside the including file, one that is not beside it but in the include folder.
    const std::wstring c = write("sub/c.vqs", "include \"../a.vqs\";\ninclude \"d.vqs\";\n");
    const std::wstring d = write("d.vqs", "");
    // These files exist, so a scan that wrongly took one of their names would find it and the
    // comparison would fail.
    for (const char* other : {"comment.vqs", "string.vqs", "b.vqs"})
        write(other, "");
    const std::vector<std::wstring> found = literalIncludes({script}, Omrel::fromUtf8(dir.path.string()));
    EXPECT_EQ(std::set<std::wstring>(found.begin(), found.end()), (std::set<std::wstring>{a, c, d}));
    // The set hides duplicates, so the size is checked as well: a.vqs is included by both s.vqs
    // and sub/c.vqs.
    EXPECT_EQ(found.size(), 3u);
    for (const std::wstring& file : {script, a, c, d})
        EXPECT_FALSE(vqsSourceProvider.holdsFileContent(file));
}
