// The connect handshake: agents accepted and refused, what an accepted agent is sent and in which
// order, and the class descriptions an agent brings along.

#include "agent_fixture.h"

#include "omrellib/_utf8.h"
#include "vqs/vqsenv.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace agenttest;

namespace {

// Makes the folder first, as the stream would not. The stream is a temporary, so the file is
// flushed and closed when the statement ends, before a launch reads it.
void writeClassFile(const std::filesystem::path& path, const std::string& classes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AllClasses>" << classes << "</AllClasses>\n";
}

// One connect message that must be refused. The agents named in registeredFirst are accepted
// before it, and error is the only error text the test may find afterwards.
struct RefusalCase {
    const char* name;
    bool allowMulti;
    std::vector<std::wstring> registeredFirst;
    // A function, so the payload is built when the test body calls it and not when the cases are
    // collected.
    VqsValue (*payload)();
    std::wstring error;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would show the bytes of
// the struct instead of the case's name.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class Refusal : public AgentTest, public testing::WithParamInterface<RefusalCase> {};

// Class descriptions C0, C1, ... whose UTF-8 texts are each `bytes` long, the last `extra` longer,
// padded in an attribute with characters of one or two UTF-8 bytes.
struct ClassListCase {
    const char* name;
    size_t count;
    size_t bytes;
    size_t extra;
    wchar_t fill;
    // True when the list keeps to both bounds, so that its classes must be known afterwards and
    // stand in the cache file.
    bool stored;
};

void PrintTo(const ClassListCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each text is a start, its padding and an end. Start and end are ASCII, so their lengths in
// characters are also their lengths in UTF-8 bytes.
std::vector<std::wstring> classList(const ClassListCase& c)
{
    // Holds for fill characters below 0x800, which take at most two bytes.
    const size_t fillBytes = c.fill < 0x80 ? 1 : 2;
    std::vector<std::wstring> texts;
    for (size_t i = 0; i < c.count; ++i) {
        std::wstring text = L"<ClassInfo Name=\"C" + std::to_wstring(i) + L"\" Pad=\"";
        const std::wstring end = L"\"/>";
        // For the first text of 40 bytes the start takes 26 and the end 3, which leaves 11 for
        // padding; for C9999 it is 8. The subtraction is unsigned, so bytes must not be smaller
        // than start and end together.
        size_t room = c.bytes + (i + 1 == c.count ? c.extra : 0) - text.size() - end.size();
        // Two-byte characters cannot fill an odd room, so one x evens it out: the first text of
        // 16384 bytes has 16355 left, filled by the x and 8177 two-byte characters.
        if (room % fillBytes) {
            text += L'x';
            --room;
        }
        texts.push_back(text + std::wstring(room / fillBytes, c.fill) + end);
    }
    return texts;
}

// The class names in the order the cache file holds them.
std::vector<std::wstring> cachedNames(const std::filesystem::path& file)
{
    // Searches the plain text instead of parsing the XML, so the order of the file is kept and a
    // class stored twice would show up twice.
    const std::string text = readFile(file);
    std::vector<std::wstring> names;
    const std::string marker = "Name=\"";
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
        // Steps past the marker, both to reach the name and to let the next search find the
        // following one.
        at += marker.size();
        names.push_back(Omrel::fromUtf8(text.substr(at, text.find('"', at) - at)));
    }
    return names;
}

class ReceivedClassList : public AgentTest, public testing::WithParamInterface<ClassListCase> {};

} // namespace

// Goes through a whole start: the run waits for an agent, and the agent's arrival brings the
// answer, the project's class descriptions, the address, the idle and the running state, and last
// the preferences.
TEST_F(AgentTest, AFirstAgentIsAnsweredInTheHandshakesOrder)
{
    // Has to be there before the run starts, or there would be no description to send and frame
    // 263 would be missing.
    writeClassFile(dir / "classinfo" / "widgets.xml", "<ClassInfo Name=\"ProjectWidget\"/>");
    options().waitForAgent(true);
    addScript("a.vqs", L"var a = 1;");
    setProject();
    // The launch of the application under test leaves the address; here the test does.
    module().pendingAppURL = L"http://host/app.swf";
    // With waitForAgent set, the run goes no further than stPrepareToRun until an agent connects,
    // while the launch timer runs.
    runner->run();
    ASSERT_EQ(runner->getState(), VqRunnerBase::stPrepareToRun);
    ASSERT_TRUE(runner->launchTimer.IsRunning());
    const std::unique_ptr<TestAgent> agent = newAgent();
    const uint32_t connectId = agent->connect(L"app");
    ASSERT_TRUE(waitFrames(*agent, 6));
    const std::vector<AgentFrame> frames = agent->frames();
    std::vector<int32_t> codes;
    // Only the first six are compared, as the short script may already have ended and brought
    // another state frame.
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
    // Sending the address uses it up, and the agent's arrival stops the launch timer.
    EXPECT_TRUE(module().pendingAppURL.empty());
    EXPECT_FALSE(runner->launchTimer.IsRunning());
    EXPECT_EQ(module().getMessenger()->appId, L"app");
}

// Three of the six frames above remain: without class files there is no 263, without an address no
// 264, and without a run only the idle state is sent.
TEST_F(AgentTest, WithoutClassFilesOrAddressTheAgentGetsNeitherList)
{
    launchProject();
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    EXPECT_EQ(described(*agent, 3), (std::vector<std::wstring>{
                                        L"768 {ideBuild:3582, ideReleaseType:2, ideVerMajor:3, ideVerMinor:7}",
                                        L"258 {state:6}", L"266 {genLocatorsWithId:false, genVerboseLocators:false}"}));
    EXPECT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
}

// A different build number alone does not refuse the agent: 3581 against 3582 only warns, while an
// older protocol version closes the connection, as the Refusal cases show.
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

// The same empty id is refused once several connections are allowed, as the case
// EmptyIdInMultiMode shows.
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
    // Holds the earlier agents until the end, so that their connections can be checked after the
    // refusal.
    std::vector<std::unique_ptr<TestAgent>> earlier;
    for (const std::wstring& id : GetParam().registeredFirst)
        earlier.push_back(registeredAgent(id));
    // Read after the earlier agents have registered, so that a later difference could only come
    // from the refused one.
    const VqRunnerBase::State state = runner->getState();
    const std::unique_ptr<TestAgent> agent = newAgent();
    // Sends the payload as the case built it, since several cases depend on a field that is
    // absent.
    agent->send(acConnect, GetParam().payload());
    ASSERT_TRUE(pumpUntil([&] { return agent->connectionClosed(); }));
    // Counted once the connection has closed, so an answer sent just before the closing would be
    // noticed.
    EXPECT_EQ(agent->frameCount(), 0u);
    EXPECT_EQ(texts(umtError), std::vector<std::wstring>{GetParam().error});
    EXPECT_EQ(module().agentCount(), GetParam().registeredFirst.size());
    EXPECT_EQ(runner->getState(), state);
    for (const std::unique_ptr<TestAgent>& registered : earlier)
        EXPECT_FALSE(registered->connectionClosed());
}

// A missing version counts as 1, whether the field or the whole payload is absent. The last three
// cases send the expected version 5, so that the mode or the id is what refuses them.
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

// The current agent is the one getMessenger() returns, and only a successful selectMessenger()
// changes it here. Ids must match exactly: b does not find B, and selecting the unknown C returns
// null and leaves A current.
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

// The agent that joins gets the answer, the project's class descriptions and the present state,
// but it does not become the current one.
TEST_F(AgentTest, AnAgentJoiningARunningScriptIsToldTheState)
{
    writeClassFile(dir / "classinfo" / "widgets.xml", "<ClassInfo Name=\"ProjectWidget\"/>");
    options().allowMultiConnection(true);
    options().waitForAgent(true);
    // Reading label through the locator makes the script ask the agent with acGetProperty and
    // wait, so the run lasts as long as the test holds back the reply.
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
    // An exact count, so a preferences frame that had already arrived would fail here.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0].starts_with(L"768 "));
    EXPECT_TRUE(frames[1].starts_with(L"263 "));
    EXPECT_EQ(frames[2], L"258 {state:7}");
    EXPECT_EQ(module().getMessenger()->appId, L"first");
    // The classes of the agent the run waited for are taken in; those of an agent joining a
    // running script are not.
    EXPECT_NE(Omrel::VQS::vqsEnv.findClass(L"FirstWidget"), nullptr);
    EXPECT_EQ(Omrel::VQS::vqsEnv.findClass(L"SecondWidget"), nullptr);
    // Answered only now, so that the script could not end before the joining agent was told state
    // 7. The reply is matched to the request by passing its frame.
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
    // Makes the run wait for the handshake, so that the script's start and the storing of the
    // classes fall close together, where their order matters.
    options().waitForAgent(true);
    addScript("a.vqs", L"trace(AgentWidget('ok'));");
    setProject();
    runner->run();
    const std::unique_ptr<TestAgent> agent = newAgent();
    agent->connect(L"app", 5, 3582, {LR"(<ClassInfo Name="AgentWidget"/>)"});
    ASSERT_TRUE(pumpUntil([&] { return runner->getState() == VqRunnerBase::stConnectedIdle; }));
    EXPECT_EQ(texts(umtTrace), std::vector<std::wstring>{L"AgentWidget(\"ok\")"});
    EXPECT_TRUE(texts(umtError).empty()) << Omrel::toUtf8(texts(umtError).front());
    // The descriptions also go to disk, into the cache file in the project's classinfo folder.
    EXPECT_TRUE(std::filesystem::exists(dir / "classinfo" / "_cachedClassInfo.xml"));
}

// Regression: the class descriptions were read up to the length the agent announced, element by
// element, however few there were.
TEST_F(AgentTest, AnnouncedLengthBeyondTheElementsEndsWithThem)
{
    launchProject();
    Omrel::VQS::VqsValueVector texts{VqsValue(LR"(<ClassInfo Name="OnlyWidget"/>)")};
    const VqsValue list = Omrel::VQS::VqsArrayImp::createFromVector(texts);
    // The array still has one element; only its length says otherwise.
    list.setProperty(nullptr, L"length", VqsValue(2147483647));
    const std::unique_ptr<TestAgent> agent = newAgent();
    // Written out field by field, as the list with the false length has to go into the message
    // unchanged.
    agent->send(acConnect, obj({{L"appId", VqsValue(L"app")},
                                   {L"protocolVersion", VqsValue(5)},
                                   {L"buildNum", VqsValue(3582)},
                                   {L"customClassXMLs", list}}));
    ASSERT_TRUE(waitFrames(*agent, 3));
    EXPECT_NE(Omrel::VQS::vqsEnv.findClass(L"OnlyWidget"), nullptr);
}

// The wrong type costs the agent only its descriptions: a trace line reports it, and the agent is
// registered all the same.
TEST_F(AgentTest, ClassDescriptionsThatAreNoArrayAreIgnored)
{
    launchProject();
    // Set up before the message is sent, so that the line written while it is handled is caught.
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
    // Written raw, so that the bytes reach the decoder exactly as given above.
    ASSERT_TRUE(agent->writeRaw(frame));
    // Uses the same connection, so being accepted shows that the dropped message did not close it.
    agent->connect(L"app");
    ASSERT_TRUE(pumpUntil([&] { return module().agentCount() == 1; }));
    // The dropped message is not reported to the user as an error.
    EXPECT_TRUE(texts(umtError).empty());
}

// Regression: two hundred thousand class descriptions held the main loop, and with it the run's
// time limit, for most of a minute while they merged. A list past either bound is not stored at
// all; the handshake goes on as for any other list.
TEST_P(ReceivedClassList, IsStoredWholeOrNotAtAll)
{
    const ClassListCase& c = GetParam();
    const std::filesystem::path cache = dir / "classinfo" / "_cachedClassInfo.xml";
    // One class is known beforehand, so a merge can be told from a replacement, and a refused list
    // from one that emptied the cache.
    writeClassFile(cache, "<ClassInfo Name=\"Cached\"/>");
    const std::string cacheBefore = readFile(cache);
    launchProject();
    ASSERT_NE(Omrel::VQS::vqsEnv.findClass(L"Cached"), nullptr);
    const std::unique_ptr<TestAgent> agent = newAgent();
    // Built here in full, so that the thread below does nothing but write.
    const Bytes connect =
        frameOf(VqMessage(1, acConnect, TestAgent::connectPayload(L"app", 5, VQ_BUILD_NUMBER, classList(c))));
    // The system reads megabytes only while the loop runs: the agent writes them from a thread of its own.
    std::thread writer([&] { EXPECT_TRUE(agent->writeRaw(connect)); });
    // Merging 16 MB of descriptions may take a loaded machine a while.
    const bool answered = pumpUntil([&] { return agent->frameCount() >= 4; }, 120000);
    // Closing the agent's side lets a blocked write return, so that the join below can end.
    if (!answered)
        agent->leave(); // else the writer may wait for ever
    // Has to come before the assertion: a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the process.
    writer.join();
    ASSERT_TRUE(answered);
    // The same four frames for a stored and a refused list. Frame 263 is sent in both cases, as
    // the project has the cached class to describe; there is no 264, as no address is pending.
    EXPECT_EQ(agent->commands(), (std::vector<int32_t>{768, 263, 258, 266}));
    EXPECT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
    EXPECT_NE(Omrel::VQS::vqsEnv.findClass(L"Cached"), nullptr);
    // The order expected in the cache file: the class that was there first, then the received ones
    // as they were sent.
    std::vector<std::wstring> names{L"Cached"};
    for (size_t i = 0; i < c.count; ++i)
        names.push_back(L"C" + std::to_wstring(i));
    if (c.stored) {
        EXPECT_TRUE(texts(umtError).empty()) << Omrel::toUtf8(texts(umtError).front());
        // A fatal assertion, so that a list that was not stored fails once and not for each of up
        // to 10001 names.
        for (const std::wstring& name : names)
            ASSERT_NE(Omrel::VQS::vqsEnv.findClass(name), nullptr) << Omrel::toUtf8(name);
        EXPECT_EQ(cachedNames(cache), names);
    } else {
        EXPECT_EQ(texts(umtError), std::vector<std::wstring>{L"Class descriptions not stored: more than 10000 "
                                                             L"descriptions or 16 MB received."});
        // Looks for the first and the last class: a list cut off at the bound would still have
        // brought C0.
        EXPECT_EQ(Omrel::VQS::vqsEnv.findClass(L"C0"), nullptr);
        EXPECT_EQ(Omrel::VQS::vqsEnv.findClass(names.back()), nullptr);
        // The file must be unchanged to the byte, not merely hold the same class.
        EXPECT_EQ(readFile(cache), cacheBefore);
    }
}

// 1024 texts of 16 KB make 16 MB.
constexpr size_t textsOf16MB = 1024;
// 1024 times 16384 is 16777216 bytes, exactly the bound, so a single extra byte goes past it.
constexpr size_t bytesOf16MB = 16 * 1024;

// Tries each bound at its limit and one past it, with the other far away: 10001 texts of 40 bytes
// are only about 400 KB, and the 16 MB come in just 1024 texts. So a refusal can be put down to
// one bound.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ReceivedClassList,
    testing::Values(ClassListCase{"TenThousandTexts", 10000, 40, 0, L'x', true},
                    ClassListCase{"OneTextMore", 10001, 40, 0, L'x', false},
                    ClassListCase{"SixteenMegabytes", textsOf16MB, bytesOf16MB, 0, L'x', true},
                    // Half as many characters: the bound counts the bytes the texts travel in.
                    ClassListCase{"OneByteMoreInTwoByteCharacters", textsOf16MB, bytesOf16MB, 1, L'\u00e9', false}),
    [](const testing::TestParamInfo<ClassListCase>& info) { return info.param.name; });
