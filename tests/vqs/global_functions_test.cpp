// The Global functions without a run: registration, analyse mode, the runner link and the timer's origin.

#include "test_parser.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsrunreport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace Omrel::VQS;

namespace {

class RecordingLink : public VqsRunReporter {
public:
    RecordingLink() { setVqsRunReporter(this); }
    ~RecordingLink() override { setVqsRunReporter(nullptr); }
    void writeUserMessage(VqsMessageType type, const std::wstring& text, const VqsLexerPosUnmanaged* pos) override
    {
        written.push_back(std::to_wstring(type) + L":" + text + (pos ? L"@" + std::to_wstring(pos->getOffset()) : L""));
    }
    void registerError(const std::wstring& text) override { errors.push_back(text); }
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

TEST_F(GlobalFunctions, EveryFunctionIsRegisteredWithItsCallForm)
{
    const struct {
        const wchar_t* name;
        const wchar_t* signature;
    } rows[] = {
        {L"isPresent", L"isPresent(locator)"},
        {L"selectApp", L"selectApp(appId)"},
        {L"isAppConnected", L"isAppConnected(appId)"},
        {L"trace", L"trace()"},
        {L"isEqual", L"isEqual(argument1,argument2)"},
        {L"verify", L"verify(argument[,failMessage])"},
        {L"verifyEqual", L"verifyEqual(argument1,argument2)"},
        {L"assert", L"assert(argument[,failMessage])"},
        {L"assertEqual", L"assertEqual(argument1,argument2)"},
        {L"getWaitTimeout", L"getWaitTimeout()"},
        {L"setWaitTimeout", L"setWaitTimeout(argument)"},
        {L"parseInt", L"parseInt(string,radix)"},
        {L"parseFloat", L"parseFloat(string)"},
        {L"isNaN", L"isNaN(argument)"},
        {L"isFinite", L"isFinite(argument)"},
        {L"pause", L"pause(argument)"},
        {L"fileGetContents", L"fileGetContents(fileName)"},
        {L"filePutContents", L"filePutContents(fileName,contents)"},
        {L"setProjectGlobal", L"setProjectGlobal(key,value)"},
        {L"getProjectGlobal", L"getProjectGlobal(key)"},
        {L"getTimer", L"getTimer()"},
        {L"openBrowser", L"openBrowser(urlOrPath[, options]);"},
        {L"closeBrowser", L"closeBrowser([browserProcess]);"},
        {L"getEnv", L"getEnv(variable)"},
        {L"putEnv", L"putEnv(variable,value)"},
        {L"getSysInfo", L"getSysInfo()"},
        {L"setErrorMode", L"setErrorMode(operation,errorMode)"},
        {L"externalCall", L"externalCall(funcName[,arguments,...])"},
        {L"getProjectOptions", L"getProjectOptions()"},
        {L"setMaxValueNesting", L"setMaxValueNesting(maxNesting)"},
        {L"setExecutionDelay", L"setExecutionDelay(argument)"},
    };
    for (const auto& row : rows) {
        std::wstring signature, description;
        ASSERT_TRUE(vqsGlobalClass.getMethodSignature(row.name, signature, description)) << row.name;
        EXPECT_EQ(signature, row.signature);
        EXPECT_FALSE(description.empty());
    }
    EXPECT_EQ(vqsGlobalClass.findMethod(L"toString"), nullptr);
    EXPECT_FALSE(vqsGlobalFunctionPending(L"isPresent"));
    EXPECT_TRUE(vqsGlobalFunctionPending(L"openBrowser"));
    EXPECT_FALSE(vqsGlobalFunctionPending(L"verify"));
}

TEST_F(GlobalFunctions, AnalyseModeRecordsNothing)
{
    parser.analyse = true;
    EXPECT_FALSE(global.verify(&parser, VqsValue(false), VqsValue()).toBool());
    EXPECT_TRUE(global.assert_(&parser, VqsValue(false), VqsValue()).toBool());
    EXPECT_TRUE(global.verifyEqual(&parser, VqsValue(1), VqsValue(2)).toBool());
    EXPECT_TRUE(global.assertEqual(&parser, VqsValue(1), VqsValue(2)).toBool());
    EXPECT_FALSE(global.isEqual(&parser, VqsValue(1), VqsValue(2)).toBool());
    EXPECT_EQ(global.trace(&parser, {VqsValue(1), VqsValue(L"x")}).toString(&parser), L"1 x");
    EXPECT_EQ(global.setErrorMode(&parser, VqsValue(7), VqsValue(9)).toNumber(), 1);
    EXPECT_TRUE(global.pause(&parser, VqsValue(100000)).isEmpty());
    const VqsValue pending = global.pendingFunction<L"openBrowser", VqsPendingPart::launcher>(&parser);
    EXPECT_TRUE(pending.isEmpty());
    EXPECT_TRUE(link.written.empty());
    EXPECT_TRUE(link.errors.empty());
    EXPECT_EQ(VqsGlobalImp::getErrorMode(OP_ACTION), EM_NOTHROW);
}

TEST_F(GlobalFunctions, ChecksReachTheRunnerAtTheCurrentToken)
{
    EXPECT_TRUE(global.verify(&parser, VqsValue(true), VqsValue()).toBool());
    EXPECT_FALSE(global.verifyEqual(&parser, VqsValue(1), VqsValue(2)).toBool());
    global.trace(&parser, {VqsValue(L"a"), VqsValue(2)});
    EXPECT_EQ(link.written, (std::vector<std::wstring>{L"4:Verification@42", L"8:a 2@42"}));
    EXPECT_EQ(link.errors, (std::vector<std::wstring>{L"Verification failed: , it is actually equal to 1"}));
    EXPECT_EQ(scriptErrorOf([&] { global.assert_(&parser, VqsValue(0), VqsValue(L"why")); }),
              L"AssertError: Assertion");  // no call positions: no tail, and no fail message either
    EXPECT_EQ(link.errors.back(), L"Assertion");
}

TEST_F(GlobalFunctions, PauseSlicesRunTheStatementHook)
{
    const auto start = std::chrono::steady_clock::now();
    global.pause(&parser, VqsValue(250));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    // Slices of 100, 100 and 50 ms; a late wake-up on a loaded machine can save the last one.
    EXPECT_GE(link.hooks, 2);
    EXPECT_LE(link.hooks, 3);
    const int before = link.hooks;
    global.pause(&parser, VqsValue(-5));
    EXPECT_EQ(link.hooks, before);
}

TEST_F(GlobalFunctions, TimerCountsFromTheProgramsStartBeforeTheFirstRun)
{
    const double before = global.getTimer(&parser).toNumber();
    EXPECT_GE(before, 0);
    EXPECT_LT(before, 24 * 3600 * 1000.0);
    VqsGlobalImp::startingRun();
    EXPECT_LT(global.getTimer(&parser).toNumber(), 50);
}

} // namespace
