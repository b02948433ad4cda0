// The connect handshake: agents accepted and refused, what an accepted agent is sent and in which
// order, and the class descriptions an agent brings along.

#include "agent_fixture.h"

#include "omrellib/_utf8.h"
#include "vqs/vqsenv.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace agenttest;

namespace {

void writeClassFile(const std::filesystem::path& path, const std::string& classes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AllClasses>" << classes << "</AllClasses>\n";
}

struct RefusalCase {
    const char* name;
    bool allowMulti;
    std::vector<std::wstring> registeredFirst;
    VqsValue (*payload)();
    std::wstring error;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class Refusal : public AgentTest, public testing::WithParamInterface<RefusalCase> {};

} // namespace

TEST_F(AgentTest, AFirstAgentIsAnsweredInTheHandshakesOrder)
{
    writeClassFile(dir / "classinfo" / "widgets.xml", "<ClassInfo Name=\"ProjectWidget\"/>");
    options().waitForAgent(true);
    addScript("a.vqs", L"var a = 1;");
    setProject();
    // The launch of the application under test leaves the address; here the test does.
    module().pendingAppURL = L"http://host/app.swf";
    runner->run();
    ASSERT_EQ(runner->getState(), VqRunnerBase::stPrepareToRun);
    ASSERT_TRUE(runner->launchTimer.IsRunning());
    const std::unique_ptr<TestAgent> agent = newAgent();
    const uint32_t connectId = agent->connect(L"app");
    ASSERT_TRUE(waitFrames(*agent, 6));
    const std::vector<AgentFrame> frames = agent->frames();
    std::vector<int32_t> codes;
    for (size_t i = 0; i < 6; ++i)
        codes.push_back(frames[i].cmd);
    EXPECT_EQ(codes, (std::vector<int32_t>{768, 263, 264, 258, 258, 266}));
    EXPECT_EQ(frames[0].id, connectId);
    EXPECT_EQ(printedPayload(frames[0]), L"{ideBuild:3582, ideReleaseType:2, ideVerMajor:3, ideVerMinor:7}");
    const VqsValue classes = TestAgent::payloadOf(frames[1]);
    ASSERT_EQ(classes.getClass(), &Omrel::VQS::vqsArrayClass);
    EXPECT_EQ(classes.getProperty(nullptr, L"length").toNumber(), 1);
    const VqsValue file = classes.getProperty(nullptr, L"0");
    EXPECT_EQ(file.getProperty(nullptr, L"fileName").toString(nullptr), L"widgets.xml");
    EXPECT_NE(file.getProperty(nullptr, L"xml").toString(nullptr).find(L"ProjectWidget"), std::wstring::npos);
    EXPECT_EQ(printedPayload(frames[2]), L"{appURL:\"http://host/app.swf\"}");
    EXPECT_EQ(printedPayload(frames[3]), L"{state:6}");
    EXPECT_EQ(printedPayload(frames[4]), L"{state:7}");
    EXPECT_EQ(printedPayload(frames[5]), L"{genLocatorsWithId:false, genVerboseLocators:false}");
    EXPECT_TRUE(hasText(L"Agent connection accepted. Application id=app"));
    EXPECT_TRUE(hasText(L"Loading application http://host/app.swf"));
    EXPECT_TRUE(module().pendingAppURL.empty());
    EXPECT_FALSE(runner->launchTimer.IsRunning());
    EXPECT_EQ(module().getMessenger()->appId, L"app");
}

TEST_F(AgentTest, WithoutClassFilesOrAddressTheAgentGetsNeitherList)
{
    launchProject();
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    EXPECT_EQ(described(*agent, 3), (std::vector<std::wstring>{
                                        L"768 {ideBuild:3582, ideReleaseType:2, ideVerMajor:3, ideVerMinor:7}",
                                        L"258 {state:6}", L"266 {genLocatorsWithId:false, genVerboseLocators:false}"}));
    EXPECT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
}

TEST_F(AgentTest, AnotherBuildIsAcceptedWithAWarning)
{
    launchProject();
    const std::unique_ptr<TestAgent> agent = newAgent();
    agent->connect(L"app", 5, 3581);
    ASSERT_TRUE(pumpUntil([&] { return module().agentCount() == 1; }));
    // The text ends with a blank.
    EXPECT_EQ(texts(umtWarning), std::vector<std::wstring>{
                                     L"Agent Build number mismatch (IDE=3582, Agent=3581). Recompile application. "});
}

TEST_F(AgentTest, SingleModeAcceptsAnEmptyId)
{
    launchProject();
    const std::unique_ptr<TestAgent> agent = registeredAgent(L"");
    EXPECT_EQ(module().getMessenger()->appId, L"");
}

TEST_P(Refusal, ClosesTheConnectionWithoutAnswer)
{
    options().allowMultiConnection(GetParam().allowMulti);
    launchProject();
    std::vector<std::unique_ptr<TestAgent>> earlier;
    for (const std::wstring& id : GetParam().registeredFirst)
        earlier.push_back(registeredAgent(id));
    const VqRunnerBase::State state = runner->getState();
    const std::unique_ptr<TestAgent> agent = newAgent();
    agent->send(acConnect, GetParam().payload());
    ASSERT_TRUE(pumpUntil([&] { return agent->connectionClosed(); }));
    EXPECT_EQ(agent->frameCount(), 0u);
    EXPECT_EQ(texts(umtError), std::vector<std::wstring>{GetParam().error});
    EXPECT_EQ(module().agentCount(), GetParam().registeredFirst.size());
    EXPECT_EQ(runner->getState(), state);
    for (const std::unique_ptr<TestAgent>& registered : earlier)
        EXPECT_FALSE(registered->connectionClosed());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    testing::Values(
        RefusalCase{"NoProtocolVersion", false, {},
                    [] { return obj({{L"appId", VqsValue(L"app")}, {L"buildNum", VqsValue(3582)}}); },
                    L"Agent protocol version mismatch (expected 5, received 1). Recompile application. "
                    L"Connection refused."},
        RefusalCase{"OlderProtocol", true, {},
                    [] {
                        return obj({{L"appId", VqsValue(L"app")}, {L"protocolVersion", VqsValue(4)},
                                       {L"buildNum", VqsValue(3582)}});
                    },
                    L"Agent protocol version mismatch (expected 5, received 4). Recompile application. "
                    L"Connection refused."},
        RefusalCase{"NoPayload", false, {}, [] { return VqsValue(); },
                    L"Agent protocol version mismatch (expected 5, received 1). Recompile application. "
                    L"Connection refused."},
        RefusalCase{"SecondAgentInSingleMode", false, {L"first"},
                    [] { return obj({{L"appId", VqsValue(L"other")}, {L"protocolVersion", VqsValue(5)}}); },
                    L"Incoming Agent connection. Refusing because Agent already connected (Allow multiple "
                    L"connections project option not enabled?)"},
        RefusalCase{"EmptyIdInMultiMode", true, {},
                    [] { return obj({{L"appId", VqsValue(L"")}, {L"protocolVersion", VqsValue(5)}}); },
                    L"Empty Agent/Application id. Connection refused."},
        RefusalCase{"DuplicateIdInMultiMode", true, {L"a", L"b"},
                    [] { return obj({{L"appId", VqsValue(L"b")}, {L"protocolVersion", VqsValue(5)}}); },
                    L"Duplicate Agent/Application id=b. Connection refused."}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(AgentTest, InMultiModeTheFirstAgentIsCurrentAndLaterOnesAreNot)
{
    options().allowMultiConnection(true);
    launchProject();
    const std::unique_ptr<TestAgent> a = registeredAgent(L"A");
    const std::unique_ptr<TestAgent> b = registeredAgent(L"B");
    EXPECT_EQ(module().getMessenger()->appId, L"A");
    EXPECT_TRUE(module().messengerExists(L"B"));
    EXPECT_FALSE(module().messengerExists(L"b"));
    EXPECT_EQ(module().selectMessenger(L"C"), nullptr);
    EXPECT_EQ(module().getMessenger()->appId, L"A");
    EXPECT_EQ(module().selectMessenger(L"B")->appId, L"B");
    EXPECT_EQ(module().getMessenger()->appId, L"B");
    EXPECT_EQ(described(*b, 1)[0], L"768 {ideBuild:3582, ideReleaseType:2, ideVerMajor:3, ideVerMinor:7}");
}

TEST_F(AgentTest, AnAgentJoiningARunningScriptIsToldTheState)
{
    writeClassFile(dir / "classinfo" / "widgets.xml", "<ClassInfo Name=\"ProjectWidget\"/>");
    options().allowMultiConnection(true);
    options().waitForAgent(true);
    addScript("a.vqs", L"trace(new Locator({id: 'x'}) => label);");
    setProject();
    runner->run();
    const std::unique_ptr<TestAgent> first = newAgent();
    first->connect(L"first", 5, 3582, {LR"(<ClassInfo Name="FirstWidget"/>)"});
    // The script waits for the first agent's answer while the second joins.
    ASSERT_TRUE(pumpUntil([&] {
        const std::vector<int32_t> codes = first->commands();
        return std::find(codes.begin(), codes.end(), acGetProperty) != codes.end();
    }));
    const std::unique_ptr<TestAgent> joining = newAgent();
    joining->connect(L"second", 5, 3582, {LR"(<ClassInfo Name="SecondWidget"/>)"});
    const std::vector<std::wstring> frames = described(*joining, 3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0].starts_with(L"768 "));
    EXPECT_TRUE(frames[1].starts_with(L"263 "));
    EXPECT_EQ(frames[2], L"258 {state:7}");
    EXPECT_EQ(module().getMessenger()->appId, L"first");
    EXPECT_NE(Omrel::VQS::vqsEnv.findClass(L"FirstWidget"), nullptr);
    EXPECT_EQ(Omrel::VQS::vqsEnv.findClass(L"SecondWidget"), nullptr);
    for (const AgentFrame& frame : first->frames())
        if (frame.cmd == acGetProperty)
            first->reply(frame, acReplyOk, VqsValue(L"label"));
    ASSERT_TRUE(pumpUntil([&] { return runner->getState() == VqRunnerBase::stConnectedIdle; }));
    EXPECT_EQ(texts(umtTrace), std::vector<std::wstring>{L"label"});
    // Nothing more than the end of the run: no preferences for an agent that joins.
    EXPECT_EQ(described(*joining, 4).back(), L"258 {state:6}");
}

// Regression: the runner started the first script before the agent's class descriptions were
// stored, so a script naming one of its classes failed or not by timing.
TEST_F(AgentTest, TheFirstScriptKnowsTheClassesTheAgentBrought)
{
    options().waitForAgent(true);
    addScript("a.vqs", L"trace(AgentWidget('ok'));");
    setProject();
    runner->run();
    const std::unique_ptr<TestAgent> agent = newAgent();
    agent->connect(L"app", 5, 3582, {LR"(<ClassInfo Name="AgentWidget"/>)"});
    ASSERT_TRUE(pumpUntil([&] { return runner->getState() == VqRunnerBase::stConnectedIdle; }));
    EXPECT_EQ(texts(umtTrace), std::vector<std::wstring>{L"AgentWidget(\"ok\")"});
    EXPECT_TRUE(texts(umtError).empty()) << Omrel::toUtf8(texts(umtError).front());
    EXPECT_TRUE(std::filesystem::exists(dir / "classinfo" / "_cachedClassInfo.xml"));
}

// Regression: the class descriptions were read up to the length the agent announced, element by
// element, however few there were.
TEST_F(AgentTest, AnnouncedLengthBeyondTheElementsEndsWithThem)
{
    launchProject();
    Omrel::VQS::VqsValueVector texts{VqsValue(LR"(<ClassInfo Name="OnlyWidget"/>)")};
    const VqsValue list = Omrel::VQS::VqsArrayImp::createFromVector(texts);
    list.setProperty(nullptr, L"length", VqsValue(2147483647));
    const std::unique_ptr<TestAgent> agent = newAgent();
    agent->send(acConnect, obj({{L"appId", VqsValue(L"app")},
                                   {L"protocolVersion", VqsValue(5)},
                                   {L"buildNum", VqsValue(3582)},
                                   {L"customClassXMLs", list}}));
    ASSERT_TRUE(waitFrames(*agent, 3));
    EXPECT_NE(Omrel::VQS::vqsEnv.findClass(L"OnlyWidget"), nullptr);
}

TEST_F(AgentTest, ClassDescriptionsThatAreNoArrayAreIgnored)
{
    launchProject();
    TraceLog trace;
    const std::unique_ptr<TestAgent> agent = newAgent();
    agent->send(acConnect, obj({{L"appId", VqsValue(L"app")},
                                   {L"protocolVersion", VqsValue(5)},
                                   {L"buildNum", VqsValue(3582)},
                                   {L"customClassXMLs", obj({})}}));
    ASSERT_TRUE(pumpUntil([&] { return module().agentCount() == 1; }));
    EXPECT_TRUE(trace.has("Invalid customClassXMLs received"));
}

// Regression: a payload that the script classes refuse (a Locator whose parts are no Array) must
// not escape the socket event; the message goes and the connection may still shake hands.
TEST_F(AgentTest, AConnectMessageThatDoesNotDecodeIsDropped)
{
    launchProject();
    // AMF3: an object with dynamic traits of class "Locator" whose "parts" is the number 1.
    const Bytes locator = {0x0A, 0x0B, 0x0F, 'L', 'o', 'c', 'a', 't', 'o', 'r',
                           0x0B, 'p', 'a', 'r', 't', 's', 0x04, 0x01, 0x01};
    const std::unique_ptr<TestAgent> agent = newAgent();
    Bytes frame = frameOf(VqMessage(1, acConnect, locator.data(), static_cast<int32_t>(locator.size())));
    ASSERT_TRUE(agent->writeRaw(frame));
    agent->connect(L"app");
    ASSERT_TRUE(pumpUntil([&] { return module().agentCount() == 1; }));
    EXPECT_TRUE(texts(umtError).empty());
}
