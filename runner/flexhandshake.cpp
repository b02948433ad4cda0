// The connect handshake: an accepted connection's connect message checked, the agent registered or
// refused, answered with the system's version, sent the custom class descriptions and the address
// to load, its own class descriptions stored, and the runner moved on by the first agent.
#include "runner/flexmodule.h"

#include "omrellib/_debug.h"
#include "omrellib/_utf8.h"
#include "runner/vqrunner.h"
#include "vqagentcmd.h"
#include "vqproject.h"
#include "vqprojectdp.h"
#include "vqprojectoptions.h"
#include "vqs/vqsarray.h"
#include "vqmessage.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsfilebytes.h"
#include "vqversion.h"

#include <boost/format.hpp>

#include <cstddef>
#include <optional>

DBG_UNIT_REGISTER()

using namespace Omrel::VQS;

namespace {

VqsValue newObject()
{
    return VqsObjectClass::constructorFuncImp();
}

// Past either bound, merging the agent's class descriptions would hold the main loop, and with it
// the run's time limit, for seconds.
constexpr size_t maxReceivedClassTexts = 10000;
constexpr size_t maxReceivedClassUtf8Bytes = size_t{16} << 20; // as the texts travel

// The elements' texts; false as soon as they pass a bound, so that a list far past one is never
// converted whole.
bool classTextsWithinBounds(const VqsValueVector& elements, Omrel::Containers::Vector<std::wstring>& texts)
{
    if (elements.size() > maxReceivedClassTexts)
        return false;
    size_t bytes = 0;
    for (const VqsValue& element : elements) {
        texts.push_back(element.toString(nullptr));
        bytes += Omrel::utf8Length(texts.back());
        if (bytes > maxReceivedClassUtf8Bytes)
            return false;
    }
    return true;
}

// The reply callback of 263 and 264: anything but OK is the agent's complaint.
void onCommandReplyReceived(VqMessenger*, const VqMessage* reply)
{
    if (reply->cmd == acReplyOk)
        return;
    VqsValue text;
    // A payload that does not decode leaves null, whose text is empty.
    static_cast<void>(reply->decodeParam(text));
    runner->writeUserMessage(umtError, text.toString(nullptr), 0);
}

} // namespace

void VqRunnerFlex::prcConnectMessage(VqMessenger* m, const VqMessage* msg)
{
    VqsValue payload;
    if (!msg->decodeParam(payload)) {
        // Nothing can be checked: the connection waits for a connect message it can read.
        DBG_TRACE(L"Connect message %d dropped: its payload does not decode", static_cast<int>(msg->id));
        return;
    }
    const std::wstring appId = plainObjectProperty(payload, L"appId").toString(nullptr);
    {
        std::lock_guard lock(cs);
        m->appId = appId;
    }
    int version = plainObjectProperty(payload, L"protocolVersion").toInt32();
    if (version == 0)
        version = 1;
    if (version != agentProtocolVersion) {
        runner->writeUserMessage(umtError,
                                 (boost::wformat(L"Agent protocol version mismatch (expected %1%, received %2%). "
                                                 L"Recompile application. Connection refused.") %
                                  agentProtocolVersion % version)
                                     .str(),
                                 0);
        m->disconnect();
        return;
    }
    const int build = plainObjectProperty(payload, L"buildNum").toInt32();
    if (build != VQ_BUILD_NUMBER)
        runner->writeUserMessage(
            umtWarning,
            (boost::wformat(L"Agent Build number mismatch (IDE=%1%, Agent=%2%). Recompile application. ") %
             VQ_BUILD_NUMBER % build)
                .str(),
            0);
    const VqsValue classXmls = plainObjectProperty(payload, L"customClassXMLs");
    const std::wstring accepted = L"Agent connection accepted. Application id=" + appId;

    if (!allowMulti()) {
        if (agentCount() > 0) {
            runner->writeUserMessage(umtError,
                                     L"Incoming Agent connection. Refusing because Agent already connected (Allow "
                                     L"multiple connections project option not enabled?)",
                                     0);
            m->disconnect();
            return;
        }
        registerMessenger(m, true);
        runner->launchTimer.Stop();
        runner->writeUserMessage(umtInfo, accepted, 0);
        replyConnectOk(m, msg);
        // Stored before the runner moves on: the first script may name a class they describe.
        receiveCustomClassXMLs(classXmls);
        onFirstAgentConnected();
        preferencesChanged();
        return;
    }
    if (appId.empty()) {
        runner->writeUserMessage(umtError, L"Empty Agent/Application id. Connection refused.", 0);
        m->disconnect();
        return;
    }
    if (messengerExists(appId)) {
        runner->writeUserMessage(
            umtError, (boost::wformat(L"Duplicate Agent/Application id=%1%. Connection refused.") % appId).str(), 0);
        m->disconnect();
        return;
    }
    registerMessenger(m, agentCount() == 0);
    runner->launchTimer.Stop();
    runner->writeUserMessage(umtInfo, accepted, 0);
    replyConnectOk(m, msg);
    if (firstAgentConnected) {
        // A launch under way: the agent joins it as it stands.
        const VqRunnerBase::State state = runner->getState();
        if (state >= VqRunnerBase::stRunning && state <= VqRunnerBase::stSteppingOver) {
            const VqsValue notice = newObject();
            notice.setProperty(nullptr, L"state", VqsValue(static_cast<int>(state)));
            VqMessage message(acRunnerState, notice);
            m->send(&message);
        } else if (isRecording(state)) {
            VqMessage message(acBeginRecording);
            m->send(&message);
        }
        return;
    }
    firstAgentConnected = true;
    receiveCustomClassXMLs(classXmls);
    onFirstAgentConnected();
    preferencesChanged();
}

void VqRunnerFlex::replyConnectOk(VqMessenger* m, const VqMessage* msg)
{
    const VqsValue version = newObject();
    version.setProperty(nullptr, L"ideVerMajor", VqsValue(VQ_VERSION_MAJOR));
    version.setProperty(nullptr, L"ideVerMinor", VqsValue(VQ_VERSION_MINOR));
    version.setProperty(nullptr, L"ideReleaseType", VqsValue(VQ_RELEASE_TYPE));
    version.setProperty(nullptr, L"ideBuild", VqsValue(VQ_BUILD_NUMBER));
    VqMessage answer(msg->id, acReplyOk, version);
    m->reply(&answer);
    sendCustomClassXml(m);
    launchPending = false;
    const std::wstring appURL = takePendingAppURL();
    if (appURL.empty())
        return;
    runner->writeUserMessage(umtInfo, L"Loading application " + appURL, 0);
    const VqsValue load = newObject();
    load.setProperty(nullptr, L"appURL", VqsValue(appURL));
    VqMessage message(acLoadApplication, load);
    m->send(&message, &onCommandReplyReceived);
}

// The class files' bound keeps their list within one frame, names and encoding included.
static_assert(Omrel::VQS::maxClassListBytes < maxPayloadSize);

void VqRunnerFlex::sendCustomClassXml(VqMessenger* m)
{
    const std::optional<VqsEnvClassFiles> files = vqsEnv.getDualData();
    if (files && !files->empty()) {
        VqMessage message(acCustomClassList);
        message.initFromClassFiles(*files);
        m->send(&message, &onCommandReplyReceived);
    }
}

void VqRunnerFlex::receiveCustomClassXMLs(const VqsValue& list)
{
    if (!list.isObject()) {
        DBG_TRACE(L"Non-object customClassXMLs received");
        return;
    }
    const auto* array = dynamic_cast<const VqsArrayImp*>(list.getImp());
    if (!array) {
        DBG_TRACE(L"Invalid customClassXMLs received");
        return;
    }
    if (!runner->projectProvider)
        return;
    // The agent's length is its word only: the texts are the elements there are below it.
    Omrel::Containers::Vector<std::wstring> texts;
    if (!classTextsWithinBounds(VqsArrayImp::presentElements(*array, array->length()), texts)) {
        runner->writeUserMessage(umtError,
                                 (boost::wformat(L"Class descriptions not stored: more than %1% descriptions or "
                                                 L"%2% MB received.") %
                                  maxReceivedClassTexts % (maxReceivedClassUtf8Bytes >> 20))
                                     .str(),
                                 0);
        return;
    }
    const wxString classFolder = runner->projectProvider->project->dir + L"/" + VqsEnv::classFolderName;
    vqsEnv.addProjectCustomXMLs(classFolder.ToStdWstring(), texts);
}

void VqRunnerFlex::onFirstAgentConnected()
{
    switch (runner->getState()) {
    case VqRunnerBase::stPrepareToRun:
        runner->setState(VqRunnerBase::stConnectedIdle);
        runner->run();
        break;
    case VqRunnerBase::stRunning:
    case VqRunnerBase::stBreak:
        break;
    case VqRunnerBase::stSteppingInto:
    case VqRunnerBase::stSteppingOver:
        if (runner->projectProvider->project->options()->waitForAgent())
            runner->run();
        break;
    default:
        runner->setState(VqRunnerBase::stConnectedIdle);
        break;
    }
}
