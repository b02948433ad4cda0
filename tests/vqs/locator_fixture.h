#pragma once
// Scripts with locators: the shipped class descriptions loaded, the run's error modes reset, a
// reporter that records the run's errors and actions, and an agent link that answers as told.

#include "interp_fixture.h"
#include "vqs/vqsagentlink.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqslocator.h"
#include "vqs/vqsrunreport.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vqstest {

class RecordingReporter : public VqsRunReporter {
public:
    void registerError(const std::wstring& text) override { errors.push_back(text); }
    void writeAction(const std::wstring& text) override { actions.push_back(text); }
    void writeUserMessage(VqsMessageType, const std::wstring& text, const VqsLexerPosUnmanaged*) override
    {
        messages.push_back(text);
    }
    void statementHook() override {}

    std::vector<std::wstring> errors;
    std::vector<std::wstring> messages;
    std::vector<std::wstring> actions;
};

// Answers every request with the outcome set up; remembers what it was sent. The link and its one
// connection in one object.
class FakeAgent : public VqsAgentLink, public VqsAgentConnection {
public:
    std::shared_ptr<VqsAgentConnection> currentConnection() override
    {
        ++fetches;
        // Not owned: the test's agent outlives every request.
        return connected ? std::shared_ptr<VqsAgentConnection>(std::shared_ptr<VqsAgentConnection>(), this) : nullptr;
    }
    bool selectApp(const std::wstring& appId) override
    {
        const bool known = appConnected(appId);
        if (known)
            selected = appId;
        return known;
    }
    bool appConnected(const std::wstring& appId) override
    {
        return std::find(apps.begin(), apps.end(), appId) != apps.end();
    }
    SendResult sendSync(const VqsAgentMessage& request, VqsAgentMessage& reply, int32_t timeoutMs) override
    {
        requests.push_back(request);
        timeouts.push_back(timeoutMs);
        if (result == srReplied)
            reply = answer;
        return result;
    }
    bool stoppedWithAgentConnected() override { return stoppedByUser; }

    int fetches = 0;
    bool connected = true;
    SendResult result = srReplied;
    VqsAgentMessage answer{768, VqsValue()};
    bool stoppedByUser = false;
    std::vector<std::wstring> apps;
    std::wstring selected;
    std::vector<VqsAgentMessage> requests;
    std::vector<int32_t> timeouts;
};

class LocatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        registerClassesOnce();
        vqsEnv.loadGlobal((std::filesystem::path(VANQUIL_TEST_DATA) / ".." / ".." / "data").wstring());
        VqsGlobalImp::startingRun();
        setVqsRunReporter(&reporter);
        setVqsAgentLink(nullptr);
    }
    void TearDown() override
    {
        setVqsAgentLink(nullptr);
        setVqsRunReporter(nullptr);
        VqsGlobalImp::startingRun();
        vqsEnv.clear();
    }

    void connectAgent() { setVqsAgentLink(&agent); }
    static void setMode(ErrorModeOperation operation, ErrorMode mode) { VqsGlobalImp::errorModes[operation] = mode; }

    // The value of `r` after the script, printed.
    std::wstring printed(const std::wstring& script)
    {
        Interp s(script);
        s.run();
        return s.global(L"r").toPrintableString(2);
    }

    RecordingReporter reporter;
    FakeAgent agent;
};

inline VqsLocatorImp* locatorOf(const VqsValue& value)
{
    EXPECT_EQ(value.getClass(), &vqsLocatorClass);
    return static_cast<VqsLocatorImp*>(value.getImp());
}

} // namespace vqstest
