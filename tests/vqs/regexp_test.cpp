/*
 * Drives script RegExp objects through the calls a script makes: construction, exec, test,
 * toString and property access. newRegExp builds an object in two steps, a blank one from the
 * registered class and then a call of its RegExp method, and the exec helper flattens whatever
 * comes back into one string. A match, a null result and a raised script error can therefore be
 * compared with plain text in the case tables. The tests cover flags, pattern syntax, groups,
 * character positions, the walk of lastIndex under the g flag, patterns that do not compile, and
 * the parser's analysis mode.
 */
#include "vqs/vqsarray.h"
#include "vqs/vqsregexp.h"
#include "vqs/vqsstring.h"

#include "support/temp_dir.h"
#include "test_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Omrel::VQS;

namespace {

// The script's null, for cases where an argument is present but null rather than left out.
const VqsValue none;

// new RegExp(args...), or the script error it raises.
VqsValue newRegExp(const VqsValueVector& args, std::wstring* error = nullptr)
{
    // The lookup by name below needs a filled registry, and registering a name twice is an
    // assertion, so every construction goes through this helper.
    registerClassesOnce();
    VqsValue object = getVqsRTI()->findClass(L"RegExp")->constructorFunc();
    VqsValue result;
    // The assignment sits inside the lambda, so a raised error leaves result null.
    const std::wstring raised = scriptErrorOf([&] { result = object.callMethod(nullptr, L"RegExp", args); });
    // A caller that passes no error pointer sees a refused construction only as the null value
    // returned.
    if (error)
        *error = raised;
    return result;
}

// Without flags the constructor gets one argument, not a null second one; an empty flags string is
// still passed as a second argument.
VqsValue regExp(const wchar_t* pattern, const wchar_t* flags = nullptr)
{
    return newRegExp(flags ? VqsValueVector{VqsValue(pattern), VqsValue(flags)} : VqsValueVector{VqsValue(pattern)});
}

// An exec result as `index input [elements]`, or null.
std::wstring described(const VqsValue& result)
{
    if (result.isEmpty())
        return L"null";
    // Numbers print bare and strings in quotes, so a(b) run on xaby reads 1 "xaby" ["ab","b"]: the
    // position, the text searched, then the whole match followed by its groups.
    return result.getProperty(nullptr, L"index").toPrintableString(1) + L" " +
           result.getProperty(nullptr, L"input").toPrintableString(1) + L" " + result.toPrintableString(2);
}

// The error text takes the place of the result when the call raises. A failed match gives the word
// null instead, so the two cannot be confused.
std::wstring exec(const VqsValue& re, const VqsValue& subject, VqsParserBase* parser = nullptr)
{
    std::wstring text;
    const std::wstring error = scriptErrorOf([&] { text = described(re.callMethod(parser, L"exec", {subject})); });
    return error.empty() ? text : error;
}

// The printed form keeps the type visible: the number 1 gives 1, the string gives "1" with its
// quotes.
std::wstring lastIndex(const VqsValue& re)
{
    return re.getProperty(nullptr, L"lastIndex").toPrintableString(1);
}

// Serves only the labels of failed cases, where losing characters from 128 upwards does no harm.
std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace

// The text form is read in three ways that must agree: the printable form, toString from C++ and
// the script's own toString method. A RegExp passed as the pattern hands over its text but not its
// flags: /a/g becomes the source "/a/g" with global false, printed as //a/g/.
TEST(RegExp, ConstructorKeepsPatternAndFlags)
{
    struct Case {
        VqsValueVector args;
        std::wstring printed;
        std::wstring source;
        bool global, ignoreCase, multiLine;
    } cases[] = {
        {{VqsValue(L"a+"), VqsValue(L"gi")}, L"/a+/gi", L"a+", true, true, false},
        // Letters come out in one order whatever order they were given in.
        {{VqsValue(L"x"), VqsValue(L"mg")}, L"/x/gm", L"x", true, false, true},
        {{VqsValue(L"x"), VqsValue(L"mig")}, L"/x/gim", L"x", true, true, true},
        {{VqsValue(L"x"), VqsValue(L"")}, L"/x/", L"x", false, false, false},
        {{VqsValue(L"x")}, L"/x/", L"x", false, false, false},
        {{}, L"//", L"", false, false, false},
        {{none, none}, L"//", L"", false, false, false},
        {{VqsValue(12)}, L"/12/", L"12", false, false, false},
        // A RegExp as the pattern gives its whole text form.
        {{regExp(L"a", L"g")}, L"//a/g/", L"/a/g", false, false, false},
    };
    for (const Case& c : cases) {
        const VqsValue re = newRegExp(c.args);
        SCOPED_TRACE(narrow(c.printed));
        // A failed construction returns null, so the case stops here rather than reading
        // properties from it.
        ASSERT_EQ(re.getClass(), &vqsRegExpClass);
        EXPECT_EQ(re.toPrintableString(1), c.printed);
        EXPECT_EQ(re.toString(nullptr), c.printed);
        EXPECT_EQ(re.callMethod(nullptr, L"toString", {}).toString(nullptr), c.printed);
        EXPECT_EQ(re.getProperty(nullptr, L"source").toString(nullptr), c.source);
        // The source is a String even where the pattern was the number 12 or null.
        EXPECT_EQ(re.getProperty(nullptr, L"source").getClass(), &vqsStringClass);
        EXPECT_EQ(re.getProperty(nullptr, L"global").toPrintableString(1), c.global ? L"true" : L"false");
        EXPECT_EQ(re.getProperty(nullptr, L"ignoreCase").toPrintableString(1), c.ignoreCase ? L"true" : L"false");
        EXPECT_EQ(re.getProperty(nullptr, L"multiLine").toPrintableString(1), c.multiLine ? L"true" : L"false");
        EXPECT_EQ(lastIndex(re), L"0");
    }
}

// Flags are case-sensitive, may not repeat even when apart, as in "imi", and one bad character
// spoils the valid letters before it, as in "gim?".
TEST(RegExp, FlagsOtherThanSingleGIMAreRefused)
{
    for (const wchar_t* flags : {L"gg", L"G", L"x", L" g", L"g ", L"1", L"imi", L"gim?"}) {
        std::wstring error;
        newRegExp({VqsValue(L"a"), VqsValue(flags)}, &error);
        EXPECT_EQ(error, L"Error: Flags syntax error") << narrow(flags);
    }
}

TEST(RegExp, RefusedFlagsLeaveAnObjectAsItWas)
{
    const VqsValue re = regExp(L"a", L"g");
    const std::wstring error = scriptErrorOf([&] { re.callMethod(nullptr, L"RegExp", {VqsValue(L"b"), VqsValue(L"q")}); });
    EXPECT_EQ(error, L"Error: Flags syntax error");
    EXPECT_EQ(re.toString(nullptr), L"/a/g");
    EXPECT_EQ(re.getProperty(nullptr, L"source").toString(nullptr), L"a");
    // The old pattern must still be the one that matches: a is found at 1 in "ba", while the
    // refused b would have been found at 0.
    EXPECT_EQ(exec(re, VqsValue(L"ba")), L"1 \"ba\" [\"a\"]");
}

TEST(RegExp, CalledAgainTheConstructorMethodReplacesThePattern)
{
    const VqsValue re = regExp(L"a");
    // Matching once before the change makes the first pattern's compiled form matter: if it
    // outlived the second RegExp call, the next exec would find a at 0 instead of b at 1.
    EXPECT_EQ(exec(re, VqsValue(L"ab")), L"0 \"ab\" [\"a\"]");
    re.callMethod(nullptr, L"RegExp", {VqsValue(L"B"), VqsValue(L"i")});
    EXPECT_EQ(re.toString(nullptr), L"/B/i");
    EXPECT_EQ(exec(re, VqsValue(L"ab")), L"1 \"ab\" [\"b\"]");
}

// Takes the direct route past the registry: constructorFuncImp gives a blank object that prints as
// // and has no properties, and RegExp on its implementation then fills it. The escaped slash
// stays escaped in the text form yet matches a plain slash in the subject.
TEST(RegExp, LiteralHookBuildsTheSameObject)
{
    TestParser parser;
    const VqsValue re = VqsRegExpClass::constructorFuncImp();
    EXPECT_EQ(re.toString(nullptr), L"//");
    EXPECT_EQ(static_cast<VqsObjectImp*>(re.getImp())->propertyCount(), 0);
    static_cast<VqsRegExpImp*>(re.getImp())->RegExp(&parser, VqsValue(L"ab\\/c"), VqsValue(L"gi"));
    EXPECT_EQ(re.toString(nullptr), L"/ab\\/c/gi");
    EXPECT_EQ(exec(re, VqsValue(L"xAB/C"), &parser), L"1 \"xAB/C\" [\"AB/C\"]");
}

TEST(RegExp, IsRegisteredAfterStringWithTypeofRegexp)
{
    registerClassesOnce();
    EXPECT_EQ(getVqsRTI()->findClass(L"RegExp"), &vqsRegExpClass);
    EXPECT_EQ(vqsRegExpClass.typeName, L"regexp");
    EXPECT_TRUE(vqsRegExpClass.description.empty());
    // The method named Object, which a class can inherit from the Object class, must not be found
    // on a RegExp.
    EXPECT_EQ(vqsRegExpClass.findMethod(L"Object"), nullptr);
    std::wstring signature, description;
    ASSERT_TRUE(vqsRegExpClass.getMethodSignature(L"RegExp", signature, description));
    EXPECT_EQ(signature, L"new RegExp(pattern,[flags])");
    EXPECT_EQ(description, L"Creates a new RegExp. The optional flags is a string containing charactes g,i,m.");
    ASSERT_TRUE(vqsRegExpClass.getMethodSignature(L"test", signature, description));
    EXPECT_EQ(signature, L"test(string)");
    EXPECT_EQ(description, L"Equivalent to RegExp.exec(string) != null.");
}

// Cases that only the advanced syntax gets right, and the flags' effect on newlines.
TEST(RegExp, ExecSpeaksTheAdvancedSyntax)
{
    // Expected strings are what the exec helper builds, with control characters escaped in the
    // printed text. For (a+)b\1 on "aaba" the match starts at 1, not 0: a group of "aa" would need
    // another "aa" after the b, where only one a is left. Look-ahead text is tested but stays out
    // of the match, so foo(?=bar) on "foobaz foobar" gives "foo" at 7.
    struct Case {
        const wchar_t* pattern;
        const wchar_t* flags;
        std::wstring subject;
        std::wstring expected;
    } cases[] = {
        {L"a(b)", L"", L"xaby", L"1 \"xaby\" [\"ab\",\"b\"]"},
        // Word boundaries: \m at a word's start, \M at its end, \y at either.
        {L"\\mfoo\\M", L"", L"a foo b", L"2 \"a foo b\" [\"foo\"]"},
        {L"\\mfoo", L"", L"afoo", L"null"},
        {L"foo\\M", L"", L"foob", L"null"},
        {L"\\yfoo\\y", L"", L"(foo)", L"1 \"(foo)\" [\"foo\"]"},
        {L"\\yoo", L"", L"foo", L"null"},
        // \b is the backspace character, not a word boundary.
        {L"a\\bb", L"", L"a\bb", L"0 \"a\\u0008b\" [\"a\\u0008b\"]"},
        {L"\\bfoo", L"", L"a foo", L"null"},
        // Non-greedy and greedy quantifiers.
        {L"a.*?b", L"", L"aXbYb", L"0 \"aXbYb\" [\"aXb\"]"},
        {L"a.*b", L"", L"aXbYb", L"0 \"aXbYb\" [\"aXbYb\"]"},
        {L"a{2,3}?", L"", L"aaaa", L"0 \"aaaa\" [\"aa\"]"},
        // Back references.
        {L"(a+)b\\1", L"", L"aaba", L"1 \"aaba\" [\"aba\",\"a\"]"},
        {L"(\\w)\\1", L"", L"abccd", L"2 \"abccd\" [\"cc\",\"c\"]"},
        // Class escapes, look-ahead, non-capturing groups.
        {L"\\d+", L"", L"ab123c", L"2 \"ab123c\" [\"123\"]"},
        {L"foo(?=bar)", L"", L"foobaz foobar", L"7 \"foobaz foobar\" [\"foo\"]"},
        {L"foo(?!bar)", L"", L"foobar foobaz", L"7 \"foobar foobaz\" [\"foo\"]"},
        {L"(?:ab)+(c)", L"", L"ababc", L"0 \"ababc\" [\"ababc\",\"c\"]"},
        // Without multiLine a newline is ordinary: the dot takes it, the anchors ignore it.
        {L"a.b", L"", L"a\nb", L"0 \"a\\nb\" [\"a\\nb\"]"},
        {L"a[^x]b", L"", L"a\nb", L"0 \"a\\nb\" [\"a\\nb\"]"},
        {L"^b", L"", L"a\nb", L"null"},
        {L"a$", L"", L"a\nb", L"null"},
        // With it, a newline ends a line.
        {L"a.b", L"m", L"a\nb", L"null"},
        {L"a[^x]b", L"m", L"a\nb", L"null"},
        {L"^b", L"m", L"a\nb", L"2 \"a\\nb\" [\"b\"]"},
        {L"a$", L"m", L"a\nb", L"0 \"a\\nb\" [\"a\"]"},
        {L"ABC", L"i", L"xabc", L"1 \"xabc\" [\"abc\"]"},
        {L"ABC", L"", L"xabc", L"null"},
        {L"", L"", L"abc", L"0 \"abc\" [\"\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.pattern));
        EXPECT_EQ(exec(regExp(c.pattern, c.flags), VqsValue(c.subject)), c.expected);
    }
}

// Every group gives an element; one that took no part is null. The count is the engine's, so a
// parenthesis in a bracket is no group and one after an escaped backslash is.
TEST(RegExp, GroupsAreThePatternsGroups)
{
    // Element 0 is the whole match and group n is element n, so (a)|(b) on "b" gives "b", null,
    // "b". In the last case the group took part and matched nothing, which gives an empty string
    // and not null.
    struct Case {
        const wchar_t* pattern;
        const wchar_t* subject;
        std::wstring expected;
    } cases[] = {
        {L"a(x)?b", L"ab", L"0 \"ab\" [\"ab\",null]"},
        {L"(a)|(b)", L"b", L"0 \"b\" [\"b\",null,\"b\"]"},
        {L"(x)?(y)", L"y", L"0 \"y\" [\"y\",null,\"y\"]"},
        {L"[(]x", L"(x", L"0 \"(x\" [\"(x\"]"},
        {L"a\\\\(b)", L"a\\b", L"0 \"a\\\\b\" [\"a\\\\b\",\"b\"]"},
        {L"(a*)b", L"b", L"0 \"b\" [\"b\",\"\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.pattern));
        EXPECT_EQ(exec(regExp(c.pattern), VqsValue(c.subject)), c.expected);
    }
    // The unset group still counts: the whole match and two groups make 3.
    EXPECT_EQ(regExp(L"(a)|(b)").callMethod(nullptr, L"exec", {VqsValue(L"b")}).getProperty(nullptr, L"length").toNumber(), 3);
}

// The engine sees characters beyond U+FFFF as two units; positions still count characters.
TEST(RegExp, PositionsCountCharactersBeyondTheBasicPlane)
{
    // One script character, so in the last case the c after two such characters is at 2, although
    // the engine counts four units before it.
    const std::wstring smile = L"\U0001F600";
    struct Case {
        const wchar_t* pattern;
        std::wstring subject;
        std::wstring expected;
    } cases[] = {
        {L"b", smile + L"b", L"1 \"" + smile + L"b\" [\"b\"]"},
        {L"(.)$", L"x" + smile, L"1 \"x" + smile + L"\" [\"" + smile + L"\",\"" + smile + L"\"]"},
        {L"\U0001F600(.)", L"x" + smile + L"y", L"1 \"x" + smile + L"y\" [\"" + smile + L"y\",\"y\"]"},
        {L"[\U0001F600]+", L"ab" + smile + smile + L"c", L"2 \"ab" + smile + smile + L"c\" [\"" + smile + smile + L"\"]"},
        {L"c", smile + L"\U00010348c", L"2 \"" + smile + L"\U00010348c\" [\"c\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.pattern));
        EXPECT_EQ(exec(regExp(c.pattern), VqsValue(c.subject)), c.expected);
    }

    // The subject holds four characters with x at 1 and 3. The second exec starts at 2, finds x at
    // 1 in the remaining text and must report 2 + 1 = 3, so both the start and the position found
    // have to be converted between units and characters.
    const VqsValue re = regExp(L"x", L"g");
    const VqsValue subject(smile + L"x" + smile + L"x");
    EXPECT_EQ(exec(re, subject), L"1 \"" + smile + L"x" + smile + L"x\" [\"x\"]");
    EXPECT_EQ(lastIndex(re), L"2");
    EXPECT_EQ(exec(re, subject), L"3 \"" + smile + L"x\" [\"x\"]");
    EXPECT_EQ(lastIndex(re), L"4");
    EXPECT_EQ(exec(re, subject), L"null");
}

// With g, a search starts at lastIndex and a match moves it to its end. The input property then
// holds only the text from the start position, while index still counts from the beginning of the
// subject: the second exec starts at 1, sees "Xa" and reports 2.
TEST(RegExp, GlobalMatchesWalkLastIndex)
{
    const VqsValue re = regExp(L"a", L"g");
    EXPECT_EQ(exec(re, VqsValue(L"aXa")), L"0 \"aXa\" [\"a\"]");
    EXPECT_EQ(lastIndex(re), L"1");
    EXPECT_EQ(exec(re, VqsValue(L"aXa")), L"2 \"Xa\" [\"a\"]");
    EXPECT_EQ(lastIndex(re), L"3");
    // A failed match leaves lastIndex where it was instead of going back to 0. That is why the
    // test call on "aa" below fails too: it would start at 3, past the end of a text of two
    // characters.
    EXPECT_EQ(exec(re, VqsValue(L"aXa")), L"null");
    EXPECT_EQ(lastIndex(re), L"3");
    EXPECT_FALSE(re.callMethod(nullptr, L"test", {VqsValue(L"aa")}).toBool());
    EXPECT_EQ(lastIndex(re), L"3");

    // test moves lastIndex as exec does.
    re.setProperty(nullptr, L"lastIndex", VqsValue(0));
    EXPECT_TRUE(re.callMethod(nullptr, L"test", {VqsValue(L"ba")}).toBool());
    EXPECT_EQ(lastIndex(re), L"2");
}

// Numbers lose their fraction towards zero, so 1.9 starts at 1 and -0.5 at 0, and true counts as
// 1. From 1 the text left of "aba" is "ba", whose a is at 1 + 1 = 2, and lastIndex becomes 3. A
// start outside the text, NaN or infinity gives null and leaves the property alone. A string or
// null raises an error, even the string "1".
TEST(RegExp, GlobalStartComesFromLastIndex)
{
    struct Case {
        VqsValue lastIndex;
        std::wstring expected;
        std::wstring lastIndexAfter;
    } cases[] = {
        {VqsValue(1), L"2 \"ba\" [\"a\"]", L"3"},
        {VqsValue(1.9), L"2 \"ba\" [\"a\"]", L"3"},
        {VqsValue(-0.5), L"0 \"aba\" [\"a\"]", L"1"},
        {VqsValue(true), L"2 \"ba\" [\"a\"]", L"3"},
        {VqsValue(3), L"null", L"3"},
        {VqsValue(-1), L"null", L"-1"},
        {VqsValue(9), L"null", L"9"},
        {VqsValue(std::nan("")), L"null", L"NaN"},
        {VqsValue(std::numeric_limits<double>::infinity()), L"null", L"Infinity"},
        {VqsValue(L"1"), L"TypeError: Invalid conversion", L"\"1\""},
        {none, L"TypeError: Invalid conversion", L"null"},
    };
    for (const Case& c : cases) {
        const VqsValue re = regExp(L"a", L"g");
        re.setProperty(nullptr, L"lastIndex", c.lastIndex);
        SCOPED_TRACE(narrow(c.lastIndex.toPrintableString(1)));
        EXPECT_EQ(exec(re, VqsValue(L"aba")), c.expected);
        EXPECT_EQ(lastIndex(re), c.lastIndexAfter);
    }
}

TEST(RegExp, GlobalCaretAnchorsAtTheStartPosition)
{
    // The caret holds at the start position because matching sees only the text from there on:
    // "ba" from 1 is just "a".
    const VqsValue re = regExp(L"^a", L"g");
    re.setProperty(nullptr, L"lastIndex", VqsValue(1));
    EXPECT_EQ(exec(re, VqsValue(L"ba")), L"1 \"a\" [\"a\"]");
}

// lastIndex becomes the end of the match, which for an empty match is its start: 1 + 0 = 1. The
// same exec therefore gives the same result again, and a script that loops until null has to
// advance lastIndex itself.
TEST(RegExp, EmptyGlobalMatchStaysWhereItWas)
{
    const VqsValue re = regExp(L"x*", L"g");
    re.setProperty(nullptr, L"lastIndex", VqsValue(1));
    EXPECT_EQ(exec(re, VqsValue(L"abc")), L"1 \"bc\" [\"\"]");
    EXPECT_EQ(lastIndex(re), L"1");
    EXPECT_EQ(exec(re, VqsValue(L"abc")), L"1 \"bc\" [\"\"]");
}

TEST(RegExp, WithoutGlobalLastIndexIsNeitherReadNorWritten)
{
    const VqsValue re = regExp(L"a");
    // Under g this string would raise a conversion error, so a plain match shows that it was not
    // read, and its unchanged value shows that it was not written.
    re.setProperty(nullptr, L"lastIndex", VqsValue(L"junk"));
    EXPECT_EQ(exec(re, VqsValue(L"ba")), L"1 \"ba\" [\"a\"]");
    EXPECT_EQ(lastIndex(re), L"\"junk\"");
}

// The properties are only a report of the pattern and flags; assigning to them changes neither
// matching nor the text form. The A is still found with ignoreCase set to false, and lastIndex
// stays 0 although global was set to true.
TEST(RegExp, MatchingReadsTheObjectsOwnPatternNotItsProperties)
{
    const VqsValue re = regExp(L"a", L"i");
    re.setProperty(nullptr, L"source", VqsValue(L"zzz"));
    re.setProperty(nullptr, L"ignoreCase", VqsValue(false));
    re.setProperty(nullptr, L"global", VqsValue(true));
    EXPECT_EQ(exec(re, VqsValue(L"bA")), L"1 \"bA\" [\"A\"]");
    EXPECT_EQ(lastIndex(re), L"0");
    EXPECT_EQ(re.toString(nullptr), L"/a/i");
}

TEST(RegExp, NullSubjectIsTheEmptyText)
{
    EXPECT_EQ(exec(regExp(L"^$"), none), L"0 \"\" [\"\"]");
    // This null is the helper's word for no match: a null subject is not spelled out as the text
    // "null".
    EXPECT_EQ(exec(regExp(L"null"), none), L"null");
    EXPECT_EQ(exec(regExp(L"^12$"), VqsValue(12)), L"0 \"12\" [\"12\"]");
}

TEST(RegExp, BadPatternNeverMatchesAndRaisesNothing)
{
    TempDir dir;
    const auto log = dir / "regexp.log";
    // Tracing has to be on before the first exec, since the log is the only place where the
    // compile error shows up; the constructor accepts the pattern and the matches merely fail.
    Omrel::Debug::dbgTraceToTextFile(log.wstring());
    const VqsValue re = regExp(L"a(", L"g");
    EXPECT_EQ(re.toString(nullptr), L"/a(/g");
    EXPECT_EQ(exec(re, VqsValue(L"a(")), L"null");
    EXPECT_FALSE(re.callMethod(nullptr, L"test", {VqsValue(L"a(")}).toBool());
    // The pattern fails before lastIndex is read.
    re.setProperty(nullptr, L"lastIndex", VqsValue(L"junk"));
    EXPECT_EQ(exec(re, VqsValue(L"a(")), L"null");
    // The trace is stopped before the log is read back.
    Omrel::Debug::dbgTraceStop();
    EXPECT_NE(readFile(log).find("| Invalid regular expression 'a(': parentheses () not balanced"), std::string::npos)
        << readFile(log);
}

// While the parser only analyses, exec gives null and test false even for a subject that would
// match, and lastIndex does not move despite the g flag.
TEST(RegExp, AnalysisMatchesNothing)
{
    TestParser parser;
    parser.analyse = true;
    const VqsValue re = regExp(L"a", L"g");
    EXPECT_EQ(exec(re, VqsValue(L"a"), &parser), L"null");
    EXPECT_FALSE(re.callMethod(&parser, L"test", {VqsValue(L"a")}).toBool());
    EXPECT_EQ(lastIndex(re), L"0");
}
