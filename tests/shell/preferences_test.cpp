// The preferences store against a preferences file in a temporary home folder.

#include "ide/vqconfig.h"
#include "support/preferences_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <fstream>

namespace {

// Points HOME and XDG_CONFIG_HOME into a temporary folder, so that the store under test resolves
// its file there and not in the home of whoever runs the tests. GoogleTest builds a new fixture
// for each test, so no test sees a file that another one saved.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A null from getenv must not reach std::string, so an unset HOME is kept as empty text.
        // The value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", home.path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    }
    // Runs even when an ASSERT ended the test early, so a test may point the two variables
    // elsewhere and need not put them back itself.
    void TearDown() override
    {
        setenv("HOME", oldHome.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }

    std::filesystem::path file() const { return preferencesFile(); }
    void writeFile(const std::string& text) const { writePreferencesFile(text); }

    // Outlives TearDown, so HOME no longer points to this folder by the time the object is
    // destroyed.
    TempDir home;
    std::string oldHome;
};

// The toolkit's base-directory layout: the configuration folder, else ~/.config, which a first save
// makes; a file of the old layout in the home folder is neither read nor written.
TEST_F(PreferencesTest, FileLivesInTheConfigurationFolder)
{
    struct Case {
        // Relative to the round's temporary folder; null stands for an unset XDG_CONFIG_HOME,
        // which selects the fallback under HOME.
        const char* configHome;
        const char* expected;
    };
    for (const Case& c : {Case{"elsewhere/conf", "elsewhere/conf/Vanquil 3.conf"},
                          Case{nullptr, ".config/Vanquil 3.conf"}}) {
        SCOPED_TRACE(c.expected);
        // A new folder for each round, so a file saved in the first round cannot satisfy the check
        // of the second.
        TempDir place;
        setenv("HOME", place.path.c_str(), 1);
        if (c.configHome)
            setenv("XDG_CONFIG_HOME", (place / c.configHome).c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        // The old file holds the opposite of the default. Were it read, markReadOnly would come
        // out false below; were it written, its text would differ at the end.
        std::ofstream(place / ".Vanquil 3") << "[Runner]\nMarkReadOnly=0\n";
        Preferences p;
        EditorPreferences e;
        ASSERT_TRUE(loadPreferences(p, e));
        EXPECT_TRUE(p.markReadOnly);
        p.customLaunch = L"run-app";
        ASSERT_TRUE(savePreferences(p, e));
        EXPECT_NE(readFile(place / c.expected).find("CustomLaunch=run-app"), std::string::npos);
        EXPECT_EQ(readFile(place / ".Vanquil 3"), "[Runner]\nMarkReadOnly=0\n");
    }
}

// A missing file is no failure: the load returns true and fills in the defaults. The tests below
// that change one key at a time rely on these values, since a changed key shows only if it differs
// from its default.
TEST_F(PreferencesTest, MissingFileGivesEveryDefault)
{
    Preferences p;
    EditorPreferences e;
    EXPECT_TRUE(loadPreferences(p, e));
    EXPECT_EQ(p.launchKind, lkDefault);
    EXPECT_EQ(p.customLaunch, L"");
    EXPECT_EQ(p.adlExePath, L"/Applications/Adobe Flex Builder 3/sdks/3.2.0/bin/adl");
    EXPECT_TRUE(p.markReadOnly && p.autoSaveOnRun && p.breakErrors && p.animate && p.oneWindow &&
                p.showResultsOnTestComplete && p.recordCheckPoint && p.scriptInsertAtCurrent && p.autoCheckEnable);
    EXPECT_FALSE(p.verboseLocator || p.useComponentId || p.allowRemoteAgents);
    EXPECT_EQ(p.autoCheckInterval, 7);
    EXPECT_EQ(p.lastCheckDate, L"");
    // The same number has to come back after resetUpdateIgnoreUpToBuildNum, so a new default must
    // be changed in that test too.
    EXPECT_EQ(p.ignoreUpToBuildNum, 3582);
    EXPECT_FALSE(e.createBackup || e.backspaceUnindent || e.useTab);
    EXPECT_TRUE(e.syntaxHighlight && e.undoAfterSave && e.cursorThroughTabs && e.autoIndent && e.lineNumbers &&
                e.findTextAtCursorPosition && e.autoCheckSyntax && e.autoCodeComplete);
    EXPECT_EQ(e.tabSize, 4);
    EXPECT_EQ(e.fontName, L"Monaco");
    EXPECT_EQ(e.fontSize, 11);
    // Loading only reads; the file first appears with a save.
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(PreferencesTest, SaveThenLoadGivesEveryFieldBack)
{
    Preferences p;
    EditorPreferences e;
    loadPreferences(p, e);
    p.launchKind = lkCustom;
    // Holds dollar and percent references and backslashes, which a configuration store may expand
    // or take as escapes. HOME is set here, so an expansion would alter the text. A saved value
    // has to load back literally, unlike a reference typed into the file by hand.
    p.customLaunch = L"run-app --url=$URL %HOME% C:\\path\\$x";
    p.adlExePath = L"/opt/sdk/bin/adl";
    p.markReadOnly = false;
    p.breakErrors = false;
    p.animate = false;
    p.verboseLocator = true;
    p.allowRemoteAgents = true;
    p.autoCheckInterval = 30;
    p.lastCheckDate = L"2026-12-01";
    p.ignoreUpToBuildNum = 4000;
    e.cursorThroughTabs = false;
    e.useTab = true;
    e.tabSize = 8;
    e.fontName = L"DejaVu Sans Mono";
    e.fontSize = 13;
    savePreferences(p, e);

    // Loaded into new objects, so a value that was never written cannot pass by still being in p
    // or e. Fields left alone above, such as oneWindow, have to come back as their defaults.
    Preferences q;
    EditorPreferences f;
    loadPreferences(q, f);
    EXPECT_EQ(q.launchKind, lkCustom);
    EXPECT_EQ(q.customLaunch.ToStdString(), p.customLaunch.ToStdString());
    EXPECT_EQ(q.adlExePath, p.adlExePath);
    EXPECT_FALSE(q.markReadOnly);
    EXPECT_FALSE(q.breakErrors);
    EXPECT_FALSE(q.animate);
    EXPECT_TRUE(q.oneWindow);
    EXPECT_TRUE(q.verboseLocator);
    EXPECT_TRUE(q.allowRemoteAgents);
    EXPECT_EQ(q.autoCheckInterval, 30);
    EXPECT_EQ(q.lastCheckDate, L"2026-12-01");
    EXPECT_EQ(q.ignoreUpToBuildNum, 4000);
    EXPECT_FALSE(f.cursorThroughTabs);
    EXPECT_TRUE(f.useTab);
    EXPECT_EQ(f.tabSize, 8);
    EXPECT_EQ(f.fontName, L"DejaVu Sans Mono");
    EXPECT_EQ(f.fontSize, 13);
    const std::string text = readFile(file());
    // The search text also fixes the form: the launch kind is stored by name, not as a number, and
    // Launch comes directly after its group header. Flags are stored as 0 or 1.
    EXPECT_NE(text.find("[Runner]\nLaunch=Custom\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MarkReadOnly=0"), std::string::npos) << text;
}

TEST_F(PreferencesTest, EachKeyReachesItsOwnField)
{
    using P = const Preferences&;
    using E = const EditorPreferences&;
    // Each row sets one key to something other than its default and looks only at the field that
    // key belongs to. If a key were read into another field, its own field would keep the default
    // and the row would fail: TabSize=8 has to turn the default 4 into 8. A new preference needs a
    // row here and a line in the text of the next test.
    const struct {
        const char* line;
        std::function<bool(P, E)> changed;
    } cases[] = {
        {"[Runner]\nLaunch=Safari", [](P p, E) { return p.launchKind == lkSafari; }},
        {"[Runner]\nCustomLaunch=run-app", [](P p, E) { return p.customLaunch == L"run-app"; }},
        {"[Runner]\nADLExePath=/opt/adl", [](P p, E) { return p.adlExePath == L"/opt/adl"; }},
        {"[Runner]\nMarkReadOnly=0", [](P p, E) { return !p.markReadOnly; }},
        {"[Runner]\nAutoSaveOnRun=0", [](P p, E) { return !p.autoSaveOnRun; }},
        {"[Runner]\nBreakErrors=0", [](P p, E) { return !p.breakErrors; }},
        {"[Runner]\nOneWindow=0", [](P p, E) { return !p.oneWindow; }},
        {"[Runner]\nAnimate=0", [](P p, E) { return !p.animate; }},
        {"[Runner]\nShowResultsOnTestComplete=0", [](P p, E) { return !p.showResultsOnTestComplete; }},
        {"[Runner]\nAllowRemoteAgents=1", [](P p, E) { return p.allowRemoteAgents; }},
        {"[Record]\nRecordCheckPoint=0", [](P p, E) { return !p.recordCheckPoint; }},
        {"[Record]\nScriptInsertAtCurrent=0", [](P p, E) { return !p.scriptInsertAtCurrent; }},
        {"[Record]\nVerboseLocator=1", [](P p, E) { return p.verboseLocator; }},
        {"[Record]\nUseComponentId=1", [](P p, E) { return p.useComponentId; }},
        {"[Editor]\nCreateBackup=1", [](P, E e) { return e.createBackup; }},
        {"[Editor]\nSyntaxHighlight=0", [](P, E e) { return !e.syntaxHighlight; }},
        {"[Editor]\nUndoAfterSave=0", [](P, E e) { return !e.undoAfterSave; }},
        {"[Editor]\nCursorThroughTabs=0", [](P, E e) { return !e.cursorThroughTabs; }},
        {"[Editor]\nBackspaceUnindent=1", [](P, E e) { return e.backspaceUnindent; }},
        {"[Editor]\nUseTab=1", [](P, E e) { return e.useTab; }},
        {"[Editor]\nAutoIndent=0", [](P, E e) { return !e.autoIndent; }},
        {"[Editor]\nLineNumbers=0", [](P, E e) { return !e.lineNumbers; }},
        {"[Editor]\nFindTextAtCursorPosition=0", [](P, E e) { return !e.findTextAtCursorPosition; }},
        {"[Editor]\nAutoCheckSyntax=0", [](P, E e) { return !e.autoCheckSyntax; }},
        {"[Editor]\nAutoCodeComplete=0", [](P, E e) { return !e.autoCodeComplete; }},
        {"[Editor]\nTabSize=8", [](P, E e) { return e.tabSize == 8; }},
        {"[Editor]\nFontName=Mono", [](P, E e) { return e.fontName == L"Mono"; }},
        {"[Editor]\nFontSize=13", [](P, E e) { return e.fontSize == 13; }},
        {"[Updates]\nAutoCheckEnable=0", [](P p, E) { return !p.autoCheckEnable; }},
        {"[Updates]\nAutoCheckInterval=30", [](P p, E) { return p.autoCheckInterval == 30; }},
        {"[Updates]\nLastCheckDate=2026-12-01", [](P p, E) { return p.lastCheckDate == L"2026-12-01"; }},
        {"[Updates]\nIgnoreUpToBuildNum=4000", [](P p, E) { return p.ignoreUpToBuildNum == 4000; }},
    };
    for (const auto& c : cases) {
        writeFile(std::string(c.line) + "\n");
        Preferences p;
        EditorPreferences e;
        loadPreferences(p, e);
        EXPECT_TRUE(c.changed(p, e)) << c.line;
    }
}

// A file with every key away from its default, as a save writes it: saved again after loading, it
// comes back the same, every key in its place.
TEST_F(PreferencesTest, EveryKeyIsSavedBackInItsPlace)
{
    // The whole file is compared as text, so the order of groups and of keys within them counts as
    // well as the values. Each value differs from its default, so a key that was skipped on
    // loading would be saved with the wrong value.
    const std::string everyKeyChanged =
        "[Runner]\nLaunch=Safari\nCustomLaunch=run-app --url\nADLExePath=/opt/sdk/adl\nMarkReadOnly=0\n"
        "AutoSaveOnRun=0\nBreakErrors=0\nOneWindow=0\nAnimate=0\nShowResultsOnTestComplete=0\nAllowRemoteAgents=1\n"
        "[Record]\nRecordCheckPoint=0\nScriptInsertAtCurrent=0\nVerboseLocator=1\nUseComponentId=1\n"
        "[Editor]\nCreateBackup=1\nSyntaxHighlight=0\nUndoAfterSave=0\nCursorThroughTabs=0\nBackspaceUnindent=1\n"
        "UseTab=1\nAutoIndent=0\nLineNumbers=0\nFindTextAtCursorPosition=0\nAutoCheckSyntax=0\nAutoCodeComplete=0\n"
        "TabSize=8\nFontName=Mono\nFontSize=13\n"
        "[Updates]\nAutoCheckEnable=0\nAutoCheckInterval=30\nLastCheckDate=2026-12-01\nIgnoreUpToBuildNum=4000\n";
    writeFile(everyKeyChanged);
    Preferences p;
    EditorPreferences e;
    loadPreferences(p, e);
    // With the old file gone, the save has to produce every key and the order itself; otherwise
    // lines left from the old file could hide a key that is not written.
    std::filesystem::remove(file());
    savePreferences(p, e);
    EXPECT_EQ(readFile(file()), everyKeyChanged);
}

TEST_F(PreferencesTest, LaunchTextIsMatchedWithoutCase)
{
    // A name that is not known leaves the kind that was there before the load. Opera therefore
    // appears twice: lkDefault stays lkDefault and lkCustom stays lkCustom, which shows that the
    // value is kept and not reset to the default.
    const struct {
        const char* text;
        LaunchKind before;
        LaunchKind after;
    } cases[] = {
        {"firefox", lkDefault, lkFirefox},  {"SAFARI", lkDefault, lkSafari}, {"microsoftie", lkCustom, lkMicrosoftIE},
        {"Opera", lkDefault, lkDefault},    {"Opera", lkCustom, lkCustom},   {"custom", lkDefault, lkCustom},
    };
    for (const auto& c : cases) {
        writeFile(std::string("[Runner]\nLaunch=") + c.text + "\n");
        Preferences p;
        EditorPreferences e;
        // Has to be set before the load, which leaves it in place when the text matches no kind.
        p.launchKind = c.before;
        loadPreferences(p, e);
        EXPECT_EQ(p.launchKind, c.after) << c.text;
    }
}

TEST_F(PreferencesTest, UnreadableNumbersAndFlagsFallBackToTheirDefaults)
{
    // Bad values stand beside good ones, so one bad entry must not spoil its neighbours: Animate=0
    // still counts. TabSize=2.5 gives the default 4, not a truncated 2. UseTab has spaces around
    // its 1 and is still read as true, which is not its default.
    writeFile("[Runner]\nBreakErrors=yes\nAnimate=0\nMarkReadOnly=7\n[Editor]\nTabSize=2.5\nFontSize=x\nUseTab= 1 \n");
    Preferences p;
    EditorPreferences e;
    loadPreferences(p, e);
    EXPECT_TRUE(p.breakErrors);
    EXPECT_FALSE(p.animate);
    EXPECT_TRUE(p.markReadOnly);
    EXPECT_EQ(e.tabSize, 4);
    EXPECT_EQ(e.fontSize, 11);
    EXPECT_TRUE(e.useTab);
}

TEST_F(PreferencesTest, HandWrittenEnvironmentReferenceIsExpanded)
{
    // The reference is written to the file raw, without the protection a save gives such text, so
    // loading replaces the name with the variable's value and keeps the rest of the line.
    setenv("VANQUIL_TEST_BROWSER", "/usr/bin/browser", 1);
    writeFile("[Runner]\nCustomLaunch=$VANQUIL_TEST_BROWSER --new\n");
    Preferences p;
    EditorPreferences e;
    loadPreferences(p, e);
    EXPECT_EQ(p.customLaunch, L"/usr/bin/browser --new");
}

TEST_F(PreferencesTest, UpdateOptionsLeaveTheOtherKeysAlone)
{
    writeFile("[Runner]\nLaunch=Firefox\nBreakErrors=0\n[Updates]\nIgnoreUpToBuildNum=5000\n");
    // This object is never loaded, so only the two update fields set below match what the test
    // wants stored. A save of all fields would put its other values over Launch=Firefox and
    // BreakErrors=0.
    Preferences p;
    p.lastCheckDate = L"2026-11-30";
    p.ignoreUpToBuildNum = 4100;
    saveUpdateOptions(p);
    Preferences q;
    EditorPreferences e;
    loadPreferences(q, e);
    EXPECT_EQ(q.launchKind, lkFirefox);
    EXPECT_FALSE(q.breakErrors);
    EXPECT_EQ(q.lastCheckDate, L"2026-11-30");
    EXPECT_EQ(q.ignoreUpToBuildNum, 4100);

    // These two calls take no Preferences object: setting also changes the global prefs, which is
    // checked next.
    EXPECT_TRUE(setUpdateIgnoreUpToBuildNum(6000));
    EXPECT_EQ(prefs.ignoreUpToBuildNum, 6000);
    EXPECT_TRUE(resetUpdateIgnoreUpToBuildNum());
    // q still holds 4100 from the load above, so finding 3582 shows that this load replaced it.
    // The launch kind shows that neither call disturbed the other keys.
    loadPreferences(q, e);
    EXPECT_EQ(q.ignoreUpToBuildNum, 3582);
    EXPECT_EQ(q.launchKind, lkFirefox);
}

// Writes the low 16 bits of each character, low byte first, so U+00E9 becomes E9 00 and the mark
// U+FEFF becomes FF FE. It makes no surrogate pairs, so the text must stay within U+FFFF.
std::string utf16le(const std::wstring& text)
{
    std::string bytes;
    for (const wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

// A file in another encoding, or with bytes the toolkit reads as characters UTF-8 cannot hold, is read
// as well as it can be and saved again whole, as UTF-8, with what the user then chose.
TEST_F(PreferencesTest, FileInAnyEncodingIsSavedAgainWhole)
{
    struct Case {
        const char* what;
        std::string text;
        const wchar_t* fontName;
    };
    // Each invalid sequence has to become one U+FFFD, with the letters around it kept. The
    // literals are split before B because B is a hex digit and would otherwise be taken into the
    // escape. The lone E9 in the third case is not valid UTF-8, so that file is read as Latin-1.
    const Case cases[] = {
        {"a code point past U+10FFFF", "[Editor]\nFontName=A\xf4\xb3\x9e\x8a" "B\n[Runner]\nMarkReadOnly=0\n", L"A\uFFFDB"},
        {"half a surrogate pair", "[Editor]\nFontName=A\xed\xa0\x80" "B\n[Runner]\nMarkReadOnly=0\n", L"A\uFFFDB"},
        {"Latin-1", "[Editor]\nFontName=Caf\xe9\n[Runner]\nMarkReadOnly=0\n", L"Caf\u00e9"},
        {"UTF-16 with its byte-order mark", utf16le(L"\uFEFF[Editor]\nFontName=Caf\u00e9\n[Runner]\nMarkReadOnly=0\n"),
         L"Caf\u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.text);
        Preferences p;
        EditorPreferences e;
        loadPreferences(p, e);
        EXPECT_EQ(e.fontName, c.fontName);
        // This key follows the odd bytes, so it shows that reading went on past them to the rest
        // of the file.
        EXPECT_FALSE(p.markReadOnly);
        // getUid stores a new Uid in the file, so the file is already changed once before the save
        // below. The same Uid has to be found again afterwards, which shows that the save kept a
        // key that is not part of p or e.
        wxString uid;
        getUid(uid);
        p.customLaunch = L"app \u00fc \u7b49";
        savePreferences(p, e);

        Preferences q;
        EditorPreferences f;
        loadPreferences(q, f);
        EXPECT_EQ(f.fontName, c.fontName);
        EXPECT_EQ(q.customLaunch, p.customLaunch);
        EXPECT_FALSE(q.markReadOnly);
        wxString uidAgain;
        getUid(uidAgain);
        EXPECT_EQ(uidAgain, uid);
        // Checks the bytes themselves: U+00FC is C3 BC in UTF-8 and U+7B49 is E7 AD 89. A file
        // that began as UTF-16 or Latin-1 must therefore have been converted as a whole.
        EXPECT_NE(readFile(file()).find("CustomLaunch=app \xc3\xbc \xe7\xad\x89"), std::string::npos);
    }
}

// Where the file cannot be written (its folder is a file), saving says so.
TEST_F(PreferencesTest, ASaveThatCannotBeWrittenFails)
{
    // A regular file in place of a parent folder makes creating anything below it fail for root
    // too, which removing write permission would not do.
    std::ofstream(home / "plain") << "not a folder";
    setenv("XDG_CONFIG_HOME", (home / "plain" / "config").c_str(), 1);
    Preferences p;
    EditorPreferences e;
    loadPreferences(p, e);
    EXPECT_FALSE(savePreferences(p, e));
    EXPECT_FALSE(saveUpdateOptions(p));
}

// The first call both returns the identifier and writes it to the file, with no separate save. The
// second has to return the stored one and not make another.
TEST_F(PreferencesTest, UidIsCreatedOnceAndKept)
{
    wxString first;
    ASSERT_TRUE(getUid(first));
    EXPECT_EQ(first.length(), 36u);
    wxString second;
    getUid(second);
    EXPECT_EQ(first, second);
    EXPECT_NE(readFile(file()).find("Uid=" + first.ToStdString()), std::string::npos);
}

} // namespace
