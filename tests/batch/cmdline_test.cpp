// The list-valued options: project-global definitions and run-scripts entries.
#include "ide/batch/cmdline.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// Lists the definitions in the map's own order, which goes by name and not by position in the
// text: "q=...;p=..." comes out as p, then q.
std::vector<std::pair<std::wstring, std::wstring>> definitions(const VqCmdLineDefines& map)
{
    std::vector<std::pair<std::wstring, std::wstring>> out;
    for (VqCmdLineDefines::Iterator it(map); !it.atEnd; it++)
        out.emplace_back(it.key(), it.data());
    return out;
}

} // namespace

TEST(CmdLinePredefines, AcceptedAndRejectedValues)
{
    using Defs = std::vector<std::pair<std::wstring, std::wstring>>;
    // defs is compared only when ok is true; what a refused text leaves in the map is not checked.
    struct Case {
        const wchar_t* text;
        bool ok;
        Defs defs;
    };
    // An empty value needs its closing semicolon: "c=;" is accepted, "c=" at the end is not.
    // Inside quotes a semicolon is plain text and a backslash escapes the quote, while outside
    // them a backslash stays as it is, as in C:\dir. A repeated name keeps its last value. One bad
    // definition refuses the whole text, even after good ones.
    const Case cases[] = {
        {L"", true, {}},
        {L"name1=val1;name2='complex val2'", true, {{L"name1", L"val1"}, {L"name2", L"complex val2"}}},
        {L"a=1;b='x;y';c=;", true, {{L"a", L"1"}, {L"b", L"x;y"}, {L"c", L""}}},
        {L"q='it\\'s';p=C:\\dir", true, {{L"p", L"C:\\dir"}, {L"q", L"it's"}}},
        {L"a=1;a=2", true, {{L"a", L"2"}}},
        {L"x_1=v", true, {{L"x_1", L"v"}}},
        {L"a=1;b='x;y';c=", false, {}},
        {L"_a=1", false, {}},
        {L"a1 =2", false, {}},
        {L"a", false, {}},
        {L"a='open", false, {}},
        {L"a='ends\\", false, {}},
        {L"a='x'y", false, {}},
    };
    for (const Case& c : cases) {
        VqCmdLineDefines defs;
        EXPECT_EQ(parseCmdLinePredefines(c.text, defs), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(definitions(defs), c.defs) << c.text;
        }
    }
}

TEST(CmdLineEnableDisable, EntriesKeepTheirOrder)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        std::vector<std::pair<bool, std::wstring>> entries;
    };
    // The sign is required and is cut off, and the rest is kept as the path, even when it is empty
    // as in "-;". A semicolon may end the text but not begin it, and one inside quotes belongs to
    // the path.
    const Case cases[] = {
        {L"", true, {}},
        {L"+//g1;-//g1//s.vqs", true, {{true, L"//g1"}, {false, L"//g1//s.vqs"}}},
        {L"+a;", true, {{true, L"a"}}},
        {L"-;+x", true, {{false, L""}, {true, L"x"}}},
        {L"+'a;b'", true, {{true, L"a;b"}}},
        {L";+a", false, {}},
        {L"a", false, {}},
        {L"+a;b", false, {}},
    };
    for (const Case& c : cases) {
        VqEnableDisableEntries entries;
        EXPECT_EQ(parseCmdLineEnableDisable(c.text, entries), c.ok) << c.text;
        if (!c.ok)
            continue;
        std::vector<std::pair<bool, std::wstring>> seen;
        for (const VqProjectNodeEnableDisableEntry& e : entries)
            seen.emplace_back(e.enable, e.path);
        EXPECT_EQ(seen, c.entries) << c.text;
    }
}

// Regression: names were classified in the program's own "C" locale, so a letter such as é was
// refused in a UTF-8 environment.
TEST(CmdLinePredefines, NamesAreClassifiedByTheEnvironmentsCharacterClasses)
{
    struct Case {
        const char* locale;
        const wchar_t* name;
        bool ok;
    };
    // The same name is accepted or refused depending on the locale, while the rule that a digit
    // cannot come first holds in UTF-8 too.
    const Case cases[] = {
        {"C.UTF-8", L"\u00e9", true},
        {"C.UTF-8", L"\u540d", true},
        {"C.UTF-8", L"name", true},
        {"C.UTF-8", L"x\u00e9_1", true},
        {"C.UTF-8", L"1\u00e9", false},
        {"C", L"\u00e9", false},
        {"C", L"\u540d", false},
        {"C", L"name", true},
        {"xx_YY.UTF-8", L"\u00e9", false}, // a locale this system lacks classifies as "C"
        {"xx_YY.UTF-8", L"name", true},
    };
    const char* const before = std::getenv("LC_ALL");
    // Copied before the loop, because setenv() may invalidate the text that getenv() pointed to.
    // After that the pointer serves only to tell an unset variable from an empty one.
    const std::string saved = before ? before : "";
    // A null locale only asks for the current setting. The answer is copied since later
    // setlocale() calls may overwrite it.
    const std::string processCType = std::setlocale(LC_CTYPE, nullptr);
    for (const Case& c : cases) {
        // Changed for every case within one process, so the parser has to look at the environment
        // on each call and cannot keep the classes of the first.
        setenv("LC_ALL", c.locale, 1);
        VqCmdLineDefines defs;
        EXPECT_EQ(parseCmdLinePredefines(std::wstring(c.name) + L"=1", defs), c.ok) << c.locale << " " << c.name;
        if (c.ok) {
            EXPECT_EQ(definitions(defs), (std::vector<std::pair<std::wstring, std::wstring>>{{c.name, L"1"}}));
        }
    }
    // A variable that was not set is removed again, not left empty, so later tests find the
    // environment as it was.
    if (before)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    // The program's own locale, which numbers are written and read in, is left alone.
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), processCType);
}

TEST(CmdLineLimits, ValuesBeyondTheIntRangeTakeTheNearestInt)
{
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    struct Case {
        const char* value;
        int limit;
    };
    // Values past 32 bits show that the limit is clamped and not cut: keeping only the low 32 bits
    // would turn 4294967297 into 1, 4294967295 into -1 and -4294967295 into 1.
    const Case cases[] = {
        {"0", 0},
        {"30", 30},
        {"-5", -5},
        {"2147483647", most},
        {"2147483648", most},
        {"4294967295", most},
        {"4294967297", most},
        {"9223372036854775807", most},
        {"-2147483648", least},
        {"-2147483649", least},
        {"-4294967295", least},
    };
    for (const Case& c : cases) {
        for (const char* option : {"t", "e"}) {
            const std::string dashed = std::string("-") + option;
            const char* args[] = {"Vanquil", dashed.c_str(), c.value, nullptr};
            wxCmdLineParser parser(3, const_cast<char**>(args));
            parser.SetDesc(cmdLineDesc);
            // Parse() returns 0 on success; false keeps it from showing the usage text on an
            // error. "-5" must pass as the option's value in spite of its dash.
            ASSERT_EQ(parser.Parse(false), 0) << dashed << " " << c.value;
            EXPECT_EQ(cmdLineLimit(parser, option), c.limit) << dashed << " " << c.value;
        }
    }
    // With neither option given, both limits are 0, the same as for an explicit "0".
    const char* args[] = {"Vanquil", "-b", nullptr};
    wxCmdLineParser parser(2, const_cast<char**>(args));
    parser.SetDesc(cmdLineDesc);
    ASSERT_EQ(parser.Parse(false), 0);
    EXPECT_EQ(cmdLineLimit(parser, "t"), 0);
    EXPECT_EQ(cmdLineLimit(parser, "e"), 0);
}
