// The Global functions without a run: registration, analyse mode, the runner link and the timer's origin.

#include "omrellib/_utf8.h"
#include "test_parser.h"
#include "vqs/vqsbrowserlauncher.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsrunreport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

using namespace Omrel::VQS;

namespace {

// Calls the Global functions directly on a VqsGlobalImp with a test parser, running no script, and
// watches their effects through a reporter that records what it receives. The reporter installs
// itself when constructed and uninstalls itself when destroyed, so the fixture's tests each start
// with empty records. Other tests compare the function table with the registered class, measure
// pause and timer against the steady clock, and check how openBrowser's option bits are split.
class RecordingLink : public VqsRunReporter {
public:
    RecordingLink() { setVqsRunReporter(this); }
    ~RecordingLink() override { setVqsRunReporter(nullptr); }
    void writeUserMessage(VqsMessageType type, const std::wstring& text, const VqsLexerPosUnmanaged* pos) override
    {
        // An entry reads type:text@offset, for example "8:a 2@42" for a type 8 message at offset
        // 42. The tail is left out when no position is passed.
        written.push_back(std::to_wstring(type) + L":" + text + (pos ? L"@" + std::to_wstring(pos->getOffset()) : L""));
    }
    void registerError(const std::wstring& text) override { errors.push_back(text); }
    // Actions go into the same list as messages under a fixed "2:" prefix, so their relative order
    // is kept.
    void writeAction(const std::wstring& text) override { written.push_back(L"2:" + text); }
    void statementHook() override { ++hooks; }

    std::vector<std::wstring> written;
    std::vector<std::wstring> errors;
    int hooks = 0;
};

class GlobalFunctions : public ::testing::Test {
protected:
    GlobalFunctions() { registerClassesOnce(); }
    VqsGlobalImp global;
    TestParser parser;
    RecordingLink link;
};

TEST_F(GlobalFunctions, EveryRowOfTheTableIsRegisteredAsWritten)
{
    std::set<std::wstring> names;
    for (const VqsGlobalFunction& row : vqsGlobalFunctions()) {
        SCOPED_TRACE(Omrel::toUtf8(row.name));
        // The set finds duplicates through the insert result, and its size later serves as the
        // expected number of methods.
        EXPECT_TRUE(names.insert(row.name).second) << "listed twice";
        const auto* method = dynamic_cast<const VqsImpMethod*>(vqsGlobalClass.findMethod(row.name));
        ASSERT_NE(method, nullptr);
        EXPECT_TRUE(method->function == row.function);
        EXPECT_EQ(method->argCount, row.argCount);
        EXPECT_FALSE(method->description.empty());
        EXPECT_EQ(method->description, row.description);
        // An empty signature in the table stands for the one generated from the name and the
        // argument count.
        EXPECT_EQ(method->signature, *row.signature ? row.signature : genSignature(row.name, row.argCount));
    }
    // Nothing else: the methods every class has from Object are taken away.
    size_t registered = 0;
    // Instance and class methods are counted together. As each listed name was found above, an
    // equal total means that no unlisted method is registered.
    for (Omrel::Containers::Hashtable<VqsImpMethod>::Iter it(&vqsGlobalClass.instanceMethods); it.current; it++)
        ++registered;
    for (Omrel::Containers::Hashtable<VqsClassMethod>::Iter it(&vqsGlobalClass.classMethods); it.current; it++)
        ++registered;
    EXPECT_EQ(registered, names.size());
}

TEST_F(GlobalFunctions, AnalyseModeRecordsNothing)
{
    // In this mode the answers are not the outcome of the comparison: verifyEqual(1, 2) gives true
    // while isEqual(1, 2) gives false. What matters is that each call returns a usable value and
    // that neither the records nor the error mode change.
    parser.analyse = true;
    EXPECT_FALSE(global.verify(&parser, VqsValue(false), VqsValue()).toBool());
    EXPECT_TRUE(global.assert_(&parser, VqsValue(false), VqsValue()).toBool());
    EXPECT_TRUE(global.verifyEqual(&parser, VqsValue(1), VqsValue(2)).toBool());
    EXPECT_TRUE(global.assertEqual(&parser, VqsValue(1), VqsValue(2)).toBool());
    EXPECT_FALSE(global.isEqual(&parser, VqsValue(1), VqsValue(2)).toBool());
    EXPECT_EQ(global.trace(&parser, {VqsValue(1), VqsValue(L"x")}).toString(&parser), L"1 x");
    EXPECT_EQ(global.setErrorMode(&parser, VqsValue(7), VqsValue(9)).toNumber(), 1);
    // The pause has to return at once here; carried out, it would hold the test for 100 seconds.
    EXPECT_TRUE(global.pause(&parser, VqsValue(100000)).isEmpty());
    EXPECT_FALSE(global.openBrowser(&parser, VqsValue(L"http://host/"), VqsValue()).toBool());
    EXPECT_TRUE(global.closeBrowser(&parser, VqsValue()).toBool());
    EXPECT_TRUE(link.written.empty());
    EXPECT_TRUE(link.errors.empty());
    EXPECT_EQ(VqsGlobalImp::getErrorMode(OP_ACTION), EM_NOTHROW);
}

TEST_F(GlobalFunctions, ChecksReachTheRunnerAtTheCurrentToken)
{
    EXPECT_TRUE(global.verify(&parser, VqsValue(true), VqsValue()).toBool());
    EXPECT_FALSE(global.verifyEqual(&parser, VqsValue(1), VqsValue(2)).toBool());
    global.trace(&parser, {VqsValue(L"a"), VqsValue(2)});
    // The passed check is written with the default text "Verification". The failed verifyEqual is
    // absent from this list because it goes to registerError instead, and trace joins its values
    // with a space.
    EXPECT_EQ(link.written, (std::vector<std::wstring>{L"4:Verification@42", L"8:a 2@42"}));
    EXPECT_EQ(link.errors, (std::vector<std::wstring>{L"Verification failed: , it is actually equal to 1"}));
    EXPECT_EQ(scriptErrorOf([&] { global.assert_(&parser, VqsValue(0), VqsValue(L"why")); }),
              L"AssertError: Assertion");  // no call positions: no tail, and no fail message either
    // A failed assertion is both registered and thrown; the registered text lacks the
    // "AssertError: " prefix.
    EXPECT_EQ(link.errors.back(), L"Assertion");
}

TEST_F(GlobalFunctions, PauseLastsItsTimeInSlicesThatRunTheStatementHook)
{
    const auto start = std::chrono::steady_clock::now();
    global.pause(&parser, VqsValue(250));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    // Slices of at most 100 ms: 100, 100 and 50 ms, fewer when a wake-up comes late.
    EXPECT_GE(link.hooks, 1);
    EXPECT_LE(link.hooks, 3);
    const int before = link.hooks;
    // A negative time ends the pause before its first slice, so the hook count stays as it was.
    global.pause(&parser, VqsValue(-5));
    EXPECT_EQ(link.hooks, before);
}

TEST_F(GlobalFunctions, APauseEndsAtTheStopRequestItsSliceLetsThrough)
{
    // The runner's hook throws once a stop is requested; here the third slice's does.
    struct StoppingLink : RecordingLink {
        void statementHook() override
        {
            if (++hooks == 3)
                throw VqsTerminateException(L"", VqsLexerPosBase());
        }
    } stopping;
    const auto start = std::chrono::steady_clock::now();
    // The exception has to pass out of pause unchanged. With slices of at most 100 ms the third
    // hook comes after roughly 300 ms, far below the ten minutes allowed for a slow machine.
    EXPECT_THROW(global.pause(&parser, VqsValue(3600 * 1000)), VqsTerminateException);
    EXPECT_EQ(stopping.hooks, 3);
    // Three slices, not the hour.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(10));
}

TEST_F(GlobalFunctions, TimerCountsFromTheProgramsStartBeforeTheFirstRun)
{
    const double before = global.getTimer(&parser).toNumber();
    EXPECT_GE(before, 0);
    // The bound of one day, 86,400,000 ms, catches an origin that was never set close to the
    // program's start.
    EXPECT_LT(before, 24 * 3600 * 1000.0);
    // This clock is read before startingRun and again after getTimer, so the measured span
    // encloses the timer's own. That lets the last check compare the two without a tolerance.
    const auto start = std::chrono::steady_clock::now();
    VqsGlobalImp::startingRun();
    const double sinceRunStart = global.getTimer(&parser).toNumber();
    const double sinceBefore =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(sinceRunStart, 0);
    EXPECT_LE(sinceRunStart, sinceBefore);
}

} // namespace

namespace {

// One options value with the load type and the launch kind that browserChoiceOf must derive from
// it.
struct BrowserOptionsCase {
    int32_t options;
    int loadType;
    int launchKind;
};

TEST(OpenBrowserOptions, LoadTypeAndBrowserBitsChooseTheLaunchRequest)
{
    const int project = VqsBrowserLauncher::fromProject;
    const int preferred = VqsBrowserLauncher::fromPreferences;
    // Bits 0 to 2 choose the load type and bits 3 to 5 the browser. For 24 | 1 = 25, the low part
    // is 1, giving load type 0, and the browser part is 24, giving launch kind 2. Low parts 5 to 7
    // fall back to load type 0, and browser parts 40, 48 and 56 fall back to the preferences.
    const BrowserOptionsCase cases[] = {
        {0, project, preferred},  // BR_PROJECT_LOADTYPE | BR_VANQUILOPTION
        {1, 0, preferred},        // BR_STANDALONE
        {2, 1, preferred},        // BR_USELOADER
        {3, 3, preferred},        // BR_AIR
        {4, 2, preferred},        // the remote loader
        {5, 0, preferred},        {6, 0, preferred}, {7, 0, preferred},
        {8, project, 0},          // BR_SYSDEFAULT
        {16, project, 1},         // BR_IE
        {24 | 1, 0, 2},           // BR_FIREFOX | BR_STANDALONE
        {32 | 2, 1, 4},           // BR_CUSTOM | BR_USELOADER
        {40, project, preferred}, {48, project, preferred}, {56 | 3, 3, preferred},
        {64 | 24, project, 2},    // bits above 5 are not looked at
    };
    for (const BrowserOptionsCase& c : cases) {
        const VqsBrowserChoice choice = browserChoiceOf(c.options);
        EXPECT_EQ(choice.loadType, c.loadType) << c.options;
        EXPECT_EQ(choice.launchKind, c.launchKind) << c.options;
    }
}

} // namespace
