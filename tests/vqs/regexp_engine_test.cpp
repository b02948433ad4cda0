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

// The engine loops for ever on these against "x"; the others are their near neighbours that it matches.
TEST(RegExpEngine, PatternsOnWhichTheEngineLoopsForEverAreRefused)
{
    for (const wchar_t* looping : {L"()*\\1", L"(a*)?\\1", L"(a*)??\\1", L"(a*){0,2}\\1", L"(a|)?\\1",
                                   L"(?:(a*)b)*\\1", L"(a*)*\\2(b)", L"***:(?x)(a*) # comment\n * \\1"}) {
        const VqsCompiledRegExp pattern(looping, 0);
        ASSERT_FALSE(pattern.isValid()) << pattern.error();
        EXPECT_EQ(pattern.error(), L"a back reference with a group that may be repeated zero times is not supported");
    }
    EXPECT_EQ(firstMatch(regExp(L"()*\\1"), L"x"), L"null");
    std::vector<VqsRegExpSpan> spans;
    for (const wchar_t* matching : {L"(a*)+\\1", L"(a*){2}\\1", L"(a*)\\1*", L"(x)\\1?", L"[)*](a*)\\1",
                                    L"\\)*(a*)\\1", L"(a*)(?:b)*", L"***=()*\\1", L"(?q)()*\\1"}) {
        const VqsCompiledRegExp pattern(matching, 0);
        ASSERT_TRUE(pattern.isValid()) << pattern.error();
        EXPECT_TRUE(pattern.match(L"x()*\\1", spans));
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
