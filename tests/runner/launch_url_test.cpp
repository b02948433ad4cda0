// The addresses a launch hands over: local paths expanded by load type, the loader page's address,
// and the redirect page's exact bytes.

#include "runner/flexlaunchurl.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "vqfolders.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using LoadType = VqProjectOptions::AppLoadType;

// Checks the addresses a launch produces and the small redirect page it writes to the temporary
// folder. A table of cases feeds expandURL() through one parameterized test, while separate tests
// cover the working folder and the loader page. The redirect tests share a fixture that points
// TMPDIR at a private folder, so they can count what creation, removal and failure leave there.
struct ExpandCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    LoadType type;
    std::wstring url;
    std::wstring baseDir;
    std::wstring expected; // "~" stands for the home folder
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside ExpandCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ExpandCase& c, std::ostream* os)
{
    *os << c.name;
}

const ExpandCase expandCases[] = {
    {"RelativePath", VqProjectOptions::altStandalone, L"app/Main.swf", L"/Users/t/proj",
     L"file:///Users/t/proj/app/Main.swf"},
    {"DotsResolvedFirst", VqProjectOptions::altStandalone, L"app/../lib/./Main.swf", L"/Users/t/proj",
     L"file:///Users/t/proj/lib/Main.swf"},
    {"EscapesDecodedInAFileURL", VqProjectOptions::altStandalone, L"file:///srv/my%20app/Main.swf", L"/x",
     L"file:///srv/my app/Main.swf"},
    {"FileURLAuthorityDropped", VqProjectOptions::altStandalone, L"file://host/srv/Main.swf", L"/x",
     L"file:///srv/Main.swf"},
    {"HomeThenQueryThenFragment", VqProjectOptions::altStandalone, L"~/app/Main.swf?a=1&b=%20#top", L"/x",
     L"file://~/app/Main.swf?a=1&b=%20#top"},
    {"HttpUnchanged", VqProjectOptions::altStandalone, L"http://host/a.swf?x=1", L"/x", L"http://host/a.swf?x=1"},
    {"HttpsUnchanged", VqProjectOptions::altUseLoader, L"https://host/a.swf", L"/x", L"https://host/a.swf"},
    {"CapitalFileIsAnotherScheme", VqProjectOptions::altStandalone, L"FILE:///srv/a.swf", L"/x",
     L"FILE:///srv/a.swf"},
    {"BackslashesSeparateFolders", VqProjectOptions::altStandalone, L"app\\sub\\Main.swf", L"/Users/t/proj",
     L"file:///Users/t/proj/app/sub/Main.swf"},
    {"AbsolutePathKeepsItsFolder", VqProjectOptions::altExecCommand, L"/srv/a b/Main.swf", L"/Users/t/proj",
     L"file:///srv/a b/Main.swf"},
    {"AirDescriptorMadeAbsoluteWithoutScheme", VqProjectOptions::altAir, L"air/../air/app.xml", L"/Users/t/proj",
     L"/Users/t/proj/air/app.xml"},
    {"RemoteLoaderUnchanged", VqProjectOptions::altRemoteLoader, L"app/../x y.swf", L"/Users/t/proj",
     L"app/../x y.swf"},
};

class ExpandURL : public testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandURL, GivesTheAddressOfTheLoadType)
{
    const ExpandCase& c = GetParam();
    std::wstring expected = c.expected;
    if (const size_t tilde = expected.find(L'~'); tilde != std::wstring::npos)
        expected.replace(tilde, 1, wxGetHomeDir().ToStdWstring());
    EXPECT_EQ(expandURL(c.url, c.baseDir, c.type), expected);
}

INSTANTIATE_TEST_SUITE_P(Launch, ExpandURL, testing::ValuesIn(expandCases),
                         [](const testing::TestParamInfo<ExpandCase>& info) { return info.param.name; });

TEST(LaunchURL, WithoutBaseFolderARelativePathIsTakenFromTheWorkingFolder)
{
    EXPECT_EQ(expandURL(L"Main.swf", L"", VqProjectOptions::altStandalone),
              L"file://" + std::filesystem::current_path().wstring() + L"/Main.swf");
}

TEST(LaunchURL, LoaderPageIsInTheDataFolderForTheSdkVersion)
{
    // An empty version falls back to 3.2, while a given one goes into the folder name as it is.
    EXPECT_EQ(loaderPageURL(L""), L"file://" + getDataDir().ToStdWstring() + L"/loader/sdk3.2/VanquilLoader.html");
    EXPECT_EQ(loaderPageURL(L"4.0"), L"file://" + getDataDir().ToStdWstring() + L"/loader/sdk4.0/VanquilLoader.html");
}

TEST(LaunchURL, TheDefaultVersionsLoaderPageIsShipped)
{
    // Climbs from the test data to the data folder instead of asking getDataDir(), so it checks
    // the file that the fallback version depends on.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(VANQUIL_TEST_DATA) / ".." / ".." / "data" /
                                                 "loader" / "sdk3.2" / "VanquilLoader.html"));
}

class RedirectPage : public testing::Test {
protected:
    // Members are built before this body runs, so tmp.path is valid here although tmp is declared
    // last.
    RedirectPage() { setenv("TMPDIR", tmp.path.c_str(), 1); }
    ~RedirectPage() override
    {
        // The pages go first, while TMPDIR still names their folder. The folder itself outlives
        // this body, because members are destroyed after it.
        removeTempHtmlLoaders();
        unsetenv("TMPDIR");
    }
    size_t filesInTmp() const
    {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(tmp.path), {}));
    }

    TempDir tmp;
};

TEST_F(RedirectPage, HoldsTheScriptAloneWithTheAddressEscaped)
{
    const std::wstring page = createTempHtmlLoader(L"http://h/a b\"c\\d</script>\u00e9\n");
    ASSERT_FALSE(page.empty());
    const std::filesystem::path path(page);
    EXPECT_EQ(path.parent_path(), tmp.path);
    EXPECT_TRUE(path.filename().string().starts_with("vqs"));
    EXPECT_EQ(path.extension(), ".html");
    // UTF-8 without a byte-order mark or a line end; "<" cannot end the script.
    EXPECT_EQ(readFile(path),
              "<script>document.location = \"http://h/a b\\\"c\\\\d\\u003c/script>\xc3\xa9\\n\";</script>");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits. What remains must let the owner read and write and give
    // nobody else access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(filesInTmp(), 1u);
}

TEST_F(RedirectPage, EachPageHasANameOfItsOwnAndAllGoTogether)
{
    const std::wstring first = createTempHtmlLoader(L"http://one/");
    const std::wstring second = createTempHtmlLoader(L"http://two/");
    EXPECT_NE(first, second);
    EXPECT_EQ(filesInTmp(), 2u);
    removeTempHtmlLoaders();
    EXPECT_EQ(filesInTmp(), 0u);
}

TEST_F(RedirectPage, TemporaryFolderThatIsAFileGivesNoPage)
{
    // TMPDIR now names a regular file, so nothing can be created beneath it. The failure is
    // reported as an empty string.
    setenv("TMPDIR", (tmp.path / "file").c_str(), 1);
    std::ofstream(tmp.path / "file") << "x";
    EXPECT_EQ(createTempHtmlLoader(L"http://host/"), L"");
}

TEST_F(RedirectPage, PageThatCannotBeWrittenWholeIsNotLeftBehind)
{
    // The opening script tag alone takes 8 bytes, so a limit of 10 breaks the write off early. The
    // lambda's true, meaning no page was returned, arrives as status 1, and the count below shows
    // that the partial file was removed.
    const int status = runWithFileSizeLimit(10, [] { return createTempHtmlLoader(L"http://host/app.swf").empty(); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(filesInTmp(), 0u);
}

} // namespace
