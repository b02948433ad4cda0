// Completion lists of an analysis pass at given carets: names at a statement start, members
// behind "." and "=>", classes behind "new", inside function bodies and through include.

#include "analyse_fixture.h"
#include "env_fixture.h"
#include "vqs/vqscompletion.h"
#include "vqs/vqsenv.h"

#include <filesystem>
#include <fstream>

using namespace vqstest;

namespace {

constexpr int property = VqsAutoCompleteItem::property;
constexpr int method = VqsAutoCompleteItem::method;
constexpr int applicationMethod = VqsAutoCompleteItem::applicationMethod;

struct MemberCase {
    const char* name;
    std::wstring script;
    const wchar_t* wordStartsAt; // the text the completed word starts with; "" for the caret
    std::vector<std::pair<std::wstring, int>> present;
    std::vector<std::wstring> absent;
};

// Tests are listed under the case name alone.
void PrintTo(const MemberCase& c, std::ostream* os)
{
    *os << c.name;
}

class MemberCompletion : public testing::TestWithParam<MemberCase> {};

TEST_P(MemberCompletion, ListsTheMembersOfTheValueBeforeTheDot)
{
    const MemberCase& c = GetParam();
    Analysed a(c.script);
    EXPECT_TRUE(a.result.m_MemberList);
    EXPECT_EQ(a.result.m_ResultKind, 1);
    EXPECT_EQ(a.result.m_WordStart.m_FileName, a.s.name);
    const std::wstring word = c.wordStartsAt;
    EXPECT_EQ(a.wordStart(), word.empty() ? a.caret : static_cast<int>(a.text.rfind(word)));
    for (const auto& [name, kind] : c.present)
        EXPECT_EQ(a.kind(name), kind) << std::string(name.begin(), name.end());
    for (const std::wstring& name : c.absent)
        EXPECT_EQ(a.kind(name), -1) << std::string(name.begin(), name.end());
}

const std::wstring objectScript = L"var obj = {alpha: 1, beta: function () { }, 0: 5, \"no name\": 2};\n";

INSTANTIATE_TEST_SUITE_P(
    Carets, MemberCompletion,
    testing::Values(
        // Nothing typed behind the dot: own properties (array indexes and names that cannot be
        // typed left out), function properties as methods, the class's methods without its constructor.
        MemberCase{"NothingTyped", objectScript + L"obj.@", L"",
                   {{L"alpha", property}, {L"beta", method}, {L"toString", method}},
                   {L"0", L"no name", L"Object"}},
        MemberCase{"InsideTheName", objectScript + L"var z = obj.al@pha + 1;", L"alpha", {{L"alpha", property}}, {}},
        MemberCase{"MathPrefix", L"var r = Math.r@", L"r", {{L"random", method}, {L"round", method}, {L"floor", method}}, {L"Math"}},
        MemberCase{"StringAtTheName", L"var s = 'text'; var n = s.@length;", L"length", {{L"charAt", method}, {L"indexOf", method}},
                   {L"String"}},
        MemberCase{"ArrayPrefix", L"var a = [1, 2]; a.p@", L"p", {{L"push", method}, {L"length", property}}, {L"0", L"1", L"Array"}},
        // The value of a member chain, read as far as the last dot.
        MemberCase{"MemberChain", L"var o = {inner: {deep: 1}}; o.inner.@", L"", {{L"deep", property}}, {L"inner"}},
        // Behind "=>" as behind "."; a value that is not a Locator gives its own members.
        MemberCase{"ExecutionOperator", L"var o = {label: 1}; o=>@", L"", {{L"label", property}}, {}}),
    [](const testing::TestParamInfo<MemberCase>& info) { return std::string(info.param.name); });

TEST(Completion, NamesAtAStatementStartAreTheGlobalOnes)
{
    Analysed a(L"var counter = 1;\nfunction helper(a) { }\nhe@");
    EXPECT_FALSE(a.result.m_MemberList);
    EXPECT_EQ(a.result.m_ResultKind, 0);
    EXPECT_EQ(a.wordStart(), static_cast<int>(a.text.rfind(L"he")));
    EXPECT_EQ(a.kind(L"helper"), method);
    EXPECT_EQ(a.kind(L"counter"), property);
    EXPECT_EQ(a.kind(L"Math"), property);
    // Neither the function's parameter nor a hidden global shows outside it.
    EXPECT_EQ(a.kind(L"a"), -1);
    EXPECT_EQ(a.kind(L"__wait_timeout"), -1);
}

TEST(Completion, AnEmptyStatementInAFunctionAddsItsLocals)
{
    Analysed a(L"var g = 1;\nfunction f(param) { var local = 2; @ }\n");
    EXPECT_EQ(a.wordStart(), a.caret);
    EXPECT_EQ(a.kind(L"param"), property);
    EXPECT_EQ(a.kind(L"local"), property);
    EXPECT_EQ(a.kind(L"g"), property);
    EXPECT_EQ(a.kind(L"f"), method);
}

TEST(Completion, CaretBeforeTheNextTokenStartsTheWordAtTheCaret)
{
    // The caret stands in the blanks before "x": nothing of the word is typed yet.
    Analysed a(L"var first = 1;\n @  x = 2;");
    EXPECT_EQ(a.wordStart(), a.caret);
    EXPECT_EQ(a.kind(L"first"), property);
}

TEST(Completion, NewWithABlankListsTheRegisteredClassesButGlobal)
{
    // At the end of the file: the end of input counts from where its blanks begin.
    Analysed a(L"var x = new @");
    EXPECT_FALSE(a.result.m_MemberList);
    EXPECT_EQ(a.wordStart(), a.caret);
    for (const wchar_t* name : {L"Object", L"String", L"RegExp", L"Array", L"Date"})
        EXPECT_EQ(a.kind(name), method) << std::string(name, name + wcslen(name));
    EXPECT_EQ(a.kind(L"Global"), -1);
    EXPECT_EQ(a.kind(L"x"), -1);
}

TEST(Completion, BlanksBehindTheDotAtTheEndOfTheFileStillListMembers)
{
    Analysed a(L"var o = {m: 1};\no.  @");
    EXPECT_TRUE(a.result.m_MemberList);
    EXPECT_EQ(a.wordStart(), a.caret);
    EXPECT_EQ(a.kind(L"m"), property);
}

TEST(Completion, NewBeforeTheNextStatementListsTheClasses)
{
    Analysed a(L"var x = new @\nvar y = 2;");
    EXPECT_EQ(a.kind(L"Array"), method);
    EXPECT_EQ(a.kind(L"y"), -1);
}

TEST(Completion, NewWithAPartOfTheNameStartsTheWordAtIt)
{
    Analysed a(L"var x = new Ar@ray(3);");
    EXPECT_EQ(a.wordStart(), static_cast<int>(a.text.find(L"Array")));
    EXPECT_EQ(a.kind(L"Array"), method);
}

TEST(Completion, DirectlyBehindNewTheWordIsStillTheKeyword)
{
    // The expression start reaches the caret first and offers the names of the Global object.
    Analysed a(L"var before = 1;\nvar x = new@");
    EXPECT_EQ(a.kind(L"Array"), -1);
    EXPECT_EQ(a.kind(L"before"), property);
    EXPECT_EQ(a.wordStart(), a.caret);
}

TEST(Completion, NamesThatDifferOnlyInCaseAreTwoEntriesInCaseBlindOrder)
{
    Analysed a(L"var foo = 1; var Foo = 2; var bar = 3; var FOO = function () { };\n@");
    std::vector<std::wstring> order;
    for (const auto& [name, kind] : a.entries())
        if (name == L"foo" || name == L"Foo" || name == L"FOO" || name == L"bar")
            order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"bar", L"FOO", L"Foo", L"foo"}));
    EXPECT_EQ(a.kind(L"FOO"), method);
}

TEST(Completion, TheFirstHookToReachTheCaretSettlesThePass)
{
    // The member hook settles; the statement start behind it would offer other names.
    Analysed a(L"var o = {m: 1};\no.@\nvar later = 2;\n");
    EXPECT_TRUE(a.result.m_MemberList);
    EXPECT_EQ(a.kind(L"m"), property);
    EXPECT_EQ(a.kind(L"later"), -1);
}

TEST(Completion, AfterASyntaxErrorThePassStillFindsTheCaret)
{
    Analysed a(L"var a = ;\nvar b = {k: 1};\nb.@");
    EXPECT_FALSE(a.errors().empty());
    EXPECT_TRUE(a.result.m_MemberList);
    EXPECT_EQ(a.kind(L"k"), property);
}

class IncludeCompletion : public testing::Test {
protected:
    void SetUp() override { registerClassesOnce(); }
    void TearDown() override
    {
        for (const std::wstring& file : cached)
            vqsSourceProvider.discardFileContent(file);
    }
    std::wstring write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = dir / name;
        std::ofstream(path) << text;
        cached.push_back(path.wstring());
        return cached.back();
    }

    TempDir dir;
    std::vector<std::wstring> cached;
};

TEST_F(IncludeCompletion, IncludedDeclarationsAreOfferedAndItsPositionsNeverMatch)
{
    // The library is longer than the caret's offset: were file names not compared, its own
    // statements would reach the caret first.
    write("lib.vqs", "var libVar = 1;\nfunction libFunc(a, b) { var inLib = a; }\nvar more = 2;\nvar evenMore = 3;\n");
    const std::wstring main = write("main.vqs", "include \"lib.vqs\";\nli");
    VqsAnalyseStruct result;
    result.m_FileName = main;
    result.m_CaretPos = 21;
    ErrorRegisterObserver observer;
    VqsInputStream stream(main);
    VqsParser parser(&observer);
    parser.setInput(&stream);
    parser.analyse(result);
    EXPECT_TRUE(observer.m_Errors.empty());
    EXPECT_EQ(result.m_WordStart.m_FileName, main);
    EXPECT_EQ(result.m_WordStart.m_Offset, 19);
    VqsAutoCompleteItem item;
    ASSERT_TRUE(result.m_AutoComplete.find(VqsAutoCompleteKey(L"libFunc"), item));
    EXPECT_EQ(item.m_Kind, method);
    ASSERT_TRUE(result.m_AutoComplete.find(VqsAutoCompleteKey(L"libVar"), item));
    EXPECT_EQ(item.m_Kind, property);
    EXPECT_FALSE(result.m_AutoComplete.find(VqsAutoCompleteKey(L"inLib"), item));
}

class DescribedCompletion : public envtest::EnvTest {
protected:
    void SetUp() override
    {
        EnvTest::SetUp();
        registerClassesOnce();
        envtest::writeFile(dir / "flex_classes.xml",
                           envtest::allClasses(
                               "<ClassInfo Name=\"FlexObject\"><Properties><Property Name=\"automationName\"/>"
                               "<Property Name=\"enabled\"/></Properties><Methods><Method Name=\"click\"/>"
                               "<Method Name=\"enabled\"/></Methods></ClassInfo>"
                               "<ClassInfo Name=\"FlexButton\" Extends=\"FlexObject\"><Properties>"
                               "<Property Name=\"label\"/></Properties><Events><Event Name=\"select\">"
                               "<Property Name=\"item\"/></Event></Events></ClassInfo>"
                               "<ClassInfo Name=\"LoopA\" Extends=\"LoopB\"><Methods><Method Name=\"a\"/></Methods></ClassInfo>"
                               "<ClassInfo Name=\"LoopB\" Extends=\"LoopA\"><Methods><Method Name=\"b\"/></Methods></ClassInfo>"));
        vqsEnv.loadGlobal(envtest::wide(dir.path));
    }
};

TEST_F(DescribedCompletion, AStatementStartOffersTheApplicationClassesAsFunctions)
{
    Analysed a(L"var x = 1;\nFlex@");
    EXPECT_EQ(a.kind(L"FlexButton"), method);
    EXPECT_EQ(a.kind(L"FlexObject"), method);
    EXPECT_EQ(a.kind(L"x"), property);
}

TEST_F(DescribedCompletion, AClassListsItsAndItsAncestorsMethodsEventsAndProperties)
{
    VqsAutoCompleteMap list;
    vqsAddDescribedClassCompletions(list, L"FlexButton");
    std::vector<std::pair<std::wstring, int>> entries;
    for (VqsAutoCompleteMap::Iterator it(list); !it.atEnd; it++)
        entries.emplace_back(it.key().text(), it.data().m_Kind);
    // "enabled" is a method and a property of the ancestor: the property, inserted later, wins.
    EXPECT_EQ(entries, (std::vector<std::pair<std::wstring, int>>{{L"automationName", property},
                                                                   {L"click", applicationMethod},
                                                                   {L"enabled", property},
                                                                   {L"label", property},
                                                                   {L"select", applicationMethod}}));
}

TEST_F(DescribedCompletion, AParentCycleEndsTheWalk)
{
    VqsAutoCompleteMap list;
    vqsAddDescribedClassCompletions(list, L"LoopA");
    EXPECT_EQ(list.size(), 2);
    vqsAddDescribedClassCompletions(list, L"NoSuchClass");
    EXPECT_EQ(list.size(), 2);
}

} // namespace
