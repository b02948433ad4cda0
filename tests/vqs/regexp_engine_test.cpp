#include "vqs/vqsregexp.h"
#include "vqs/vqsregexpengine.h"

#include "test_parser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <future>
#include <thread>

using namespace Omrel::VQS;

namespace {

VqsValue regExp(const wchar_t* pattern)
{
    VqsValue re = VqsRegExpClass::constructorFuncImp();
    static_cast<VqsRegExpImp*>(re.getImp())->RegExp(nullptr, VqsValue(pattern), VqsValue());
    return re;
}

std::wstring firstMatch(const VqsValue& re, const wchar_t* subject)
{
    const VqsValue result = re.callMethod(nullptr, L"exec", {VqsValue(subject)});
    return result.isEmpty() ? L"null" : result.getProperty(nullptr, L"0").toString(nullptr);
}

} // namespace

TEST(RegExpEngine, SpansCountScriptCharacters)
{
    const VqsCompiledRegExp pattern(L"(b)(x)?", 0);
    ASSERT_TRUE(pattern.isValid());
    std::vector<VqsRegExpSpan> spans;
    ASSERT_TRUE(pattern.match(L"\U0001F600\U0001F600b", spans));
    EXPECT_EQ(spans, (std::vector<VqsRegExpSpan>{{2, 3}, {2, 3}, {-1, -1}}));
    EXPECT_FALSE(pattern.match(L"\U0001F600", spans));
}

TEST(RegExpEngine, FlagsChangeCaseAndNewlines)
{
    std::vector<VqsRegExpSpan> spans;
    EXPECT_TRUE(VqsCompiledRegExp(L"^B", VqsCompiledRegExp::ignoreCase | VqsCompiledRegExp::newlineSensitive)
                    .match(L"a\nb", spans));
    EXPECT_EQ(spans, (std::vector<VqsRegExpSpan>{{2, 3}}));
    EXPECT_FALSE(VqsCompiledRegExp(L"^B", VqsCompiledRegExp::ignoreCase).match(L"a\nb", spans));
    EXPECT_FALSE(VqsCompiledRegExp(L"^b", VqsCompiledRegExp::newlineSensitive).match(L"a\nB", spans));
}

TEST(RegExpEngine, ReportsWhyAPatternDoesNotCompile)
{
    struct Case {
        const wchar_t* pattern;
        const wchar_t* reason;
    } cases[] = {
        {L"a(", L"parentheses () not balanced"},
        {L"[a", L"brackets [] not balanced"},
        {L"a{2", L"braces {} not balanced"},
        {L"*a", L"quantifier operand invalid"},
    };
    for (const Case& c : cases) {
        const VqsCompiledRegExp pattern(c.pattern, 0);
        EXPECT_FALSE(pattern.isValid());
        EXPECT_EQ(pattern.error(), c.reason);
    }
}

// The engine loops for ever on each of these against "x": its quick scan lets the pattern match empty,
// but working that match out reaches a back reference to a group left unset.
TEST(RegExpEngine, PatternsOnWhichTheEngineLoopsForEverAreRefused)
{
    for (const wchar_t* looping : {
             // the group in a part repeated zero times
             L"()*\\1", L"(a*)?\\1", L"(a*)??\\1", L"(a*){0,2}\\1", L"(a*)*?\\1", L"(a|)?\\1", L"(?:(a*)b)*\\1",
             L"((a*)?)\\2", L"(?:(a*)?)+\\1",
             // an earlier alternative taken instead of the group's
             L"(?:|(a*))\\1", L"(?:c*|(a*))\\1", L"(?:^|(a*))\\1", L"(?:(a)|)\\1?",
             // a quantifier on the back reference itself does not spare it the unset group
             L"(a)?\\1?", L"(a)?\\1*", L"(a)?\\1{0,3}",
             // the group dropped by {0}
             L"(?:(a*)?){0}\\1", L"(?:(a*)){0}\\1?",
             // two repetitions at least of a part that holds a back reference
             L"(?:(a*)\\1){2}", L"(a*)(?:\\1){2}", L"((())\\3){2}",
             // in either alternative of the whole pattern
             L"(a*)?\\1|b", L"b|(a*)?\\1",
             // read as the engine reads them
             L"***:(a*)?\\1", L"(?x)(a*) ? \\1", L"(?x)(a*)#c\n?\\1", L"(?x)(a*)\u3000?\\1", L"(?b)\\(a*\\)*\\1",
             L"(?bx)\\(a*\\) * \\1", L"(?b)\\(a\\)*\\1*", L"(a*)?\\x41*\\1", L"(a*)?(?#c)\\1", L"(a*)?[[:<:]]\\1",
             L"(a*)?[]a]*\\1", L"(a*)?[[.].]]?\\1", L"(a*)?\\B?\\1", L"(((((((((((a*)))))))))))?\\11",
             L"(a*)?\\65537"}) {
        const VqsCompiledRegExp pattern(looping, 0);
        ASSERT_FALSE(pattern.isValid()) << looping;
        EXPECT_EQ(pattern.error(), L"a back reference to a group that an empty match may leave unset is not supported");
    }
    EXPECT_EQ(firstMatch(regExp(L"()*\\1"), L"x"), L"null");
}

// Their near neighbours, which the engine ends on, compile and match as the engine matches them.
TEST(RegExpEngine, PatternsWithBackReferencesThatTheEngineEndsOnAreKept)
{
    struct Case {
        const wchar_t* pattern;
        const wchar_t* subject;
        std::vector<VqsRegExpSpan> spans; // none: no match
    } cases[] = {
        {L"(a)?\\1", L"aa", {{0, 2}, {0, 1}}},
        {L"(x)*\\1", L"xx", {{0, 2}, {0, 1}}},
        {L"(\\d+)-(?:ab)?\\1", L"12-ab12", {{0, 7}, {0, 2}}},
        {L"(a*)?\\1b", L"aab", {{0, 3}, {0, 1}}},
        {L"(a*)?\\1b", L"b", {}}, // the engine never matches a back reference to an unset group
        {L"(a*)+\\1", L"x", {{0, 0}, {0, 0}}},
        {L"(a*){2}\\1", L"aaa", {{0, 3}, {3, 3}}},
        {L"(a*)\\1*", L"x", {{0, 0}, {0, 0}}},
        {L"(a*)\\1{2}", L"x", {{0, 0}, {0, 0}}},
        {L"(a*)?\\1{0}", L"x", {{0, 0}, {-1, -1}}},
        {L"(?:(a*)?\\1)?", L"x", {{0, 0}, {-1, -1}}},
        {L"(a*)?(?:\\1)*", L"x", {{0, 0}, {-1, -1}}},
        {L"(a*)(?:\\1)+", L"x", {{0, 0}, {0, 0}}},
        {L"(?:(a*)\\1)+", L"x", {{0, 0}, {0, 0}}},
        {L"(?:(a*)|)\\1", L"x", {{0, 0}, {0, 0}}},
        {L"(?:(a*)|^)\\1", L"x", {{0, 0}, {0, 0}}},
        {L"(?:c|(a*))\\1", L"x", {{0, 0}, {0, 0}}},
        {L"(?:(a)|(b*))\\2?", L"bb", {{0, 2}, {-1, -1}, {0, 2}}},
        {L"((a*)|b)\\2", L"x", {{0, 0}, {0, 0}, {0, 0}}},
        {L"((a*)?)\\1", L"x", {{0, 0}, {0, 0}, {-1, -1}}},
        {L"(a*)?\\1|", L"aa", {{0, 2}, {0, 1}}},
        {L"(\\d+)\\s*(?:px|em)?(a)?|([[:alpha:]]+)\\1", L"12 PX abab", {{0, 3}, {0, 2}, {-1, -1}, {-1, -1}}},
        // read as the engine reads them
        {L"[)*](a*)\\1", L"x)", {{1, 2}, {2, 2}}},
        {L"\\)*(a*)\\1", L"x", {{0, 0}, {0, 0}}},
        {L"(a*)?\\10", L"a\bc", {{0, 2}, {0, 1}}}, // "\10" is a backspace with one group only
        {L"(?x)(a*) # ? \\1", L"x", {{0, 0}, {0, 0}}},
        {L"(?b)*\\(a*\\)*\\1", L"*aa", {{0, 3}, {1, 2}}},
        {L"(?e)()*\\1", L"x1", {{1, 2}, {-1, -1}}}, // no back references in the extended syntax
        {L"***=()*\\1", L"x()*\\1", {{1, 6}}},
        {L"(?q)()*\\1", L"x()*\\1", {{1, 6}}},
    };
    for (const Case& c : cases) {
        const VqsCompiledRegExp pattern(c.pattern, 0);
        ASSERT_TRUE(pattern.isValid()) << c.pattern << L": " << pattern.error();
        std::vector<VqsRegExpSpan> spans;
        EXPECT_EQ(pattern.match(c.subject, spans), !c.spans.empty()) << c.pattern;
        EXPECT_EQ(spans, c.spans) << c.pattern;
    }
}

TEST(RegExpEngine, AnotherThreadMatchesWithItsOwnCompiledForm)
{
    const VqsValue re = regExp(L"a+");
    EXPECT_EQ(firstMatch(re, L"baa"), L"aa");
    std::wstring there;
    std::thread([&] { there = firstMatch(re, L"xaaa"); }).join();
    EXPECT_EQ(there, L"aaa");
    // Back here after the other thread has ended.
    EXPECT_EQ(firstMatch(re, L"ca"), L"a");
}

TEST(RegExpEngine, PatternsReleasedElsewhereAreFreedByTheirThread)
{
    std::promise<void> released;
    std::promise<void> compiled;
    std::wstring later;
    VqsCompiledRegExp* theirs = nullptr;
    std::thread worker([&] {
        theirs = new VqsCompiledRegExp(L"q+", 0);
        EXPECT_TRUE(theirs->ownedByThisThread());
        compiled.set_value();
        released.get_future().wait();
        // The next compilation frees what was handed back meanwhile.
        const VqsCompiledRegExp next(L"q+", 0);
        std::vector<VqsRegExpSpan> spans;
        later = next.match(L"aqq", spans) ? L"matched" : L"none";
    });
    compiled.get_future().wait();
    EXPECT_FALSE(theirs->ownedByThisThread());
    delete theirs;
    released.set_value();
    worker.join();
    EXPECT_EQ(later, L"matched");

    // Compiled by a thread that has ended, released here.
    VqsCompiledRegExp* orphan = nullptr;
    std::thread([&] { orphan = new VqsCompiledRegExp(L"o", 0); }).join();
    delete orphan;
}

TEST(RegExpEngine, StartingTheEngineLeavesTheProcessLocale)
{
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    VqsCompiledRegExp::startEngine();
    const VqsCompiledRegExp pattern(L"x", 0);
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
}
