/*
 * Runs one connection on a single thread: connect, register, then take frames one by one until a
 * handler ends the run. nextFrame cuts the received bytes into frames, handle sorts them by
 * command, and answerRequest reads a request, lets perform ask the model and replies under the
 * request's own id. The simulated user has no thread of its own; handle moves it on when recording
 * begins or its recording request is answered. A failed write or read is reported through fail,
 * which also closes the socket, so callers only pass the failure up.
 */
#include "simsession.h"

#include "simsay.h"
#include "vqagentcmd.h"
#include "vqversion.h"

#include <fstream>
#include <thread>

namespace {

// How long the program waits for the system before it gives up: a request, an answer, the end.
constexpr auto idleLimit = std::chrono::minutes(10);
// How long a frame may wait for the system to take it.
constexpr auto sendLimit = std::chrono::seconds(60);

// A browser opens the page it was given, as a path or a file: address.
bool loaderPageReadable(const std::string& page)
{
    const std::string prefix = "file://";
    const std::string path = page.rfind(prefix, 0) == 0 ? page.substr(prefix.size()) : page;
    return std::ifstream(path).good();
}

} // namespace

SimSession::SimSession(const SimOptions& options, std::vector<SimUserStep> steps)
    : options(options), steps(std::move(steps)), model(options.loaderPage.empty())
{
    // The system's stream has no preamble of its own: the reader is told frames follow.
    const unsigned char preamble = framesPreamble;
    reader.feed(&preamble, 1);
}

// Returns 1 so that run can hand it straight back as the exit status; elsewhere the result is
// dropped and the caller returns its own false.
int SimSession::fail(const std::string& message)
{
    say(message);
    socket.close();
    return 1;
}

int SimSession::run()
{
    if (options.neverConnect) {
        // Stays as an application that never gets to connect; the launcher's time-out or kill ends it.
        std::this_thread::sleep_for(std::chrono::seconds(120));
        say("never connected, as asked; giving up after 120 s");
        return 0;
    }
    std::string error;
    // Tested before connecting, so with an unreadable page the system sees no connection at all.
    if (!options.loaderPage.empty() && !loaderPageReadable(options.loaderPage))
        return fail("cannot open the loader page " + options.loaderPage);
    if (!socket.connectTo(options.host, options.port, error))
        return fail("cannot connect to " + options.host + ":" + std::to_string(options.port) + ": " + error);
    if (options.hostile == HostileMode::wrongPreamble) {
        // This byte takes the place of framesPreamble and no frame follows it; the run counts as a
        // success only if awaitClose reports a normal close.
        if (!sendRaw({'X'}))
            return 1;
        return awaitClose("a wrong preamble") == Next::closeNormally ? 0 : 1;
    }
    if (!connectAndRegister())
        return 1;
    startPlaying();
    for (;;) {
        Frame frame;
        bool closed = false;
        // When the peer closed between frames the run ends with 0. For the other endings nextFrame
        // has already told the reason, so only the status is left to give.
        if (!nextFrame(frame, closed))
            return closed ? 0 : 1;
        switch (handle(frame)) {
        case Next::goOn:
            break;
        case Next::closeNormally:
            socket.close();
            return 0;
        case Next::fail:
            socket.close();
            return 1;
        }
    }
}

bool SimSession::connectAndRegister()
{
    // The preamble byte goes out once, ahead of the first frame.
    if (!sendRaw({framesPreamble}))
        return false;
    const AmfRef connect = amfRecord(
        "", {},
        {{"appId", amfText(options.appId)},
         {"protocolVersion", amfNumber(options.protocolVersion)},
         {"buildNum", amfNumber(VQ_BUILD_NUMBER)},
         {"customClassXMLs", amfDense(classDescriptions())}},
        true);
    // The connect message has the fixed id 1, which the answer must repeat.
    if (!send(1, acConnect, connect))
        return false;
    // The system's first frame is its answer to the connect message, or it closes.
    Frame frame;
    bool closed = false;
    if (!nextFrame(frame, closed)) {
        // nextFrame says nothing about a close between frames, so the likely causes are named
        // here; its other failures are already reported.
        if (closed)
            fail("the system closed the connection without accepting it (protocol version " +
                 std::to_string(options.protocolVersion) + ", application id '" + options.appId + "')");
        return false;
    }
    if (frame.id == 1 && frame.cmd == acReplyOk)
        return true;
    fail("the system answered the connect message with " + std::to_string(frame.cmd) + " for message " +
         std::to_string(frame.id));
    return false;
}

bool SimSession::nextFrame(Frame& frame, bool& closed)
{
    closed = false;
    for (;;) {
        // One read may bring several frames or a piece of one. Bytes not yet used stay in received
        // for the next call: if 30 bytes hold frames of 12 and 18, the first call leaves
        // receivedPos at 12 and the second starts there without reading the socket.
        if (receivedPos < received.size()) {
            receivedPos += reader.feed(received.data() + receivedPos, received.size() - receivedPos);
            if (reader.outcome() == VqFrameReader::roFrame) {
                frame.id = reader.frameId();
                frame.cmd = reader.frameCmd();
                // The payload is copied, so the frame stays valid while the reader goes on to
                // later bytes.
                frame.payload.assign(reader.payload(), reader.payload() + reader.payloadSize());
                return true;
            }
            if (reader.outcome() == VqFrameReader::roBadLength) {
                fail("the system sent a frame of length " + std::to_string(reader.badLength()) + ", outside 8 to " +
                     std::to_string(maxFrameLength));
                return false;
            }
            continue;
        }
        std::string error;
        // Everything received has been used up by now, and receive overwrites the buffer from its
        // start.
        receivedPos = 0;
        if (!socket.receive(received, SimSocket::Clock::now() + idleLimit, error)) {
            fail("reading from the system: " + error);
            return false;
        }
        if (received.empty()) {
            closed = true;
            // A close is in order only between frames, when the reader is in no body and still
            // wants all 4 bytes of a length. Otherwise closed is set back to false, so that run
            // ends with 1.
            if (reader.state() == VqFrameReader::rsBody || reader.wanted() != 4) {
                fail("the system closed the connection in the middle of a frame");
                closed = false;
            }
            socket.close();
            return false;
        }
    }
}

uint32_t SimSession::nextId()
{
    // lastId starts at 1, the id of the connect message, so the next ids are 3, 5, 7. They stay
    // odd and so never become 0, which in recordingRequestId means that no answer is awaited.
    lastId += 2;
    return lastId;
}

bool SimSession::sendRaw(const std::vector<unsigned char>& bytes)
{
    std::string error;
    // The deadline is counted afresh for each call, so it limits one frame and not the whole
    // session.
    if (socket.sendAll(bytes, SimSocket::Clock::now() + sendLimit, error))
        return true;
    fail("writing to the system: " + error);
    return false;
}

bool SimSession::send(uint32_t id, int32_t cmd, const AmfRef& value)
{
    // The nesting limit is the one the system may change with maxValueNesting, and it holds for
    // every message sent through here, recorded events as well as answers.
    AmfWriter writer(maxNesting);
    writer.write(value);
    const std::vector<unsigned char>& payload = writer.bytes();
    if (payload.size() > maxPayloadSize) {
        fail("an answer of " + std::to_string(payload.size()) + " bytes is beyond the frame limit");
        return false;
    }
    std::vector<unsigned char> frame(12);
    // The length counts the id, the command and the payload but not itself: a payload of 20 bytes
    // gives a length of 28 in a frame of 32 bytes.
    putWord(frame.data(), static_cast<uint32_t>(payload.size() + frameHeaderLength));
    putWord(frame.data() + 4, id);
    putWord(frame.data() + 8, static_cast<uint32_t>(cmd));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return sendRaw(frame);
}

bool SimSession::reply(const Frame& frame, const SimOutcome& outcome)
{
    // The delay comes before failures as well as successes, and it holds up the whole session: no
    // other frame is read meanwhile.
    if (options.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
    // An empty error text is what marks success; with an error the outcome's value is not sent.
    if (outcome.error.empty())
        return send(frame.id, acReplyOk, outcome.value);
    const AmfRef failure =
        amfRecord("", {}, {{"msg", amfText(outcome.error)}, {"stackTrace", amfText("at vqsimapp " + outcome.error)}},
                  true);
    return send(frame.id, acReplyFailed, failure);
}

SimSession::Next SimSession::handle(const Frame& frame)
{
    switch (frame.cmd) {
    case acDisconnect:
        return Next::closeNormally;
    case acBeginRecording:
        // The answer goes out before any step is played, so the system has it ahead of the first
        // recorded event.
        if (!reply(frame, {amfNull(), ""}))
            return Next::fail;
        recording = true;
        return playSteps() ? Next::goOn : Next::fail;
    case acStopRecording:
        // stepPos is left alone, so a later acBeginRecording resumes the script where it stopped.
        // This command gets no answer.
        recording = false;
        return Next::goOn;
    case acRunnerState:
    case acExecutionFinishing:
    case acRecorderPreferences:
        return Next::goOn;
    case acReplyOk:
    case acReplyFailed:
    case acReplyInvalidCommand:
        if (recordingRequestId != 0 && frame.id == recordingRequestId) {
            // Cleared before playSteps is called below, as its loop does not run while an answer
            // is awaited.
            recordingRequestId = 0;
            if (frame.cmd != acReplyOk) {
                say(std::string("the system refused to ") + (recording ? "stop" : "start") +
                    " recording; the simulated user stops");
                // With the position at the end, later calls of playSteps do nothing, while the
                // session still answers requests.
                stepPos = steps.size();
                return Next::goOn;
            }
            recording = !recording;
            // Only the system's agreement completes the step; playSteps had left stepPos on it.
            ++stepPos;
            return playSteps() ? Next::goOn : Next::fail;
        }
        if (frame.cmd == acReplyInvalidCommand) {
            say("the system did not know a message it was sent");
            return Next::fail;
        }
        return Next::goOn;
    case acCustomClassList:
    case acLoadApplication:
    case acCallMethod:
    case acGetProperty:
    case acGlobalMethod:
    case acExternalCall:
    case acAgentOption:
        return answerRequest(frame);
    default:
        say("the system sent the unknown command " + std::to_string(frame.cmd));
        return Next::fail;
    }
}

SimSession::Next SimSession::answerRequest(const Frame& frame)
{
    // These two commands are not counted, so neither can trigger exitAfter or use up the first
    // request that playHostile waits for.
    const bool synchronous = frame.cmd != acCustomClassList && frame.cmd != acLoadApplication;
    if (synchronous) {
        ++requests;
        // With exitAfter at 2 the second counted request gets no answer. The default 0 never
        // matches, since the count is at least 1 here.
        if (options.exitAfter == requests) {
            say("exiting at request " + std::to_string(requests) + ", as asked");
            return Next::closeNormally;
        }
        // A result from playHostile ends the handling here; without one the request is answered in
        // the ordinary way.
        if (requests == 1)
            if (const std::optional<Next> next = playHostile(frame))
                return *next;
    }
    const VqMessage message(frame.id, frame.cmd, frame.payload.data(), static_cast<int32_t>(frame.payload.size()));
    SimRequest request;
    std::string error;
    // A request that cannot be read ends the run, whereas an error from perform is sent back as a
    // failed reply and the session goes on.
    if (!readRequest(message, request, error)) {
        say("request " + std::to_string(frame.cmd) + ": " + error);
        return Next::fail;
    }
    return reply(frame, perform(frame.cmd, request)) ? Next::goOn : Next::fail;
}

SimOutcome SimSession::perform(int32_t cmd, const SimRequest& request)
{
    switch (cmd) {
    case acCustomClassList:
        return {amfNull(), ""};
    case acLoadApplication:
        if (request.appUrl.empty())
            return {amfNull(), "Cannot load an application without an address"};
        model.load(request.appUrl);
        return {amfNull(), ""};
    case acExternalCall:
        return model.externalCall(request.args);
    case acAgentOption: {
        // readRequest adds exactly one argument for this command, so front() has something to
        // return.
        const SimArg& value = request.args.front();
        if (request.name != "maxValueNesting")
            return {amfNull(), "Unknown agent option '" + request.name + "'"};
        if (value.kind != SimArg::Kind::number || value.number < 1 || value.number > 100000)
            return {amfNull(), "maxValueNesting must be a number from 1 to 100000"};
        // The fraction is dropped, 7.9 giving 7, and the new limit already holds for the reply to
        // this request.
        maxNesting = static_cast<int>(value.number);
        return {amfNull(), ""};
    }
    default:
        break;
    }
    std::string error;
    // The error is kept aside for now: to isPresent a locator that finds nothing is the answer
    // false, while the other commands below report it as a failure.
    SimComponent* component = model.resolve(request.locator, error);
    if (cmd == acGlobalMethod) {
        if (request.name == "isPresent")
            return {amfBool(component != nullptr), ""};
        return {amfNull(), "Unknown global method '" + request.name + "'"};
    }
    if (!component)
        return {amfNull(), error};
    if (cmd == acGetProperty)
        return model.getProperty(*component, request.name);
    return model.callMethod(*component, request.name, request.args);
}
