// The simulated user: its steps act on the model and go to the system as recorded events while
// recording is on; a "record" step asks the system to start or stop recording.
#include "simsession.h"

#include "simsay.h"
#include "vqagentcmd.h"


namespace {

// The members go in amfRecord's third argument with the second left empty, the same form the
// connect message and a failed reply use.
AmfRef event(std::vector<std::pair<std::string, AmfRef>> members)
{
    return amfRecord("", {}, std::move(members), true);
}

} // namespace

void SimSession::startPlaying()
{
    // Only a script that opens with recordOn starts by itself. Any other waits until the system's
    // acBeginRecording makes handle call playSteps.
    if (!steps.empty() && steps.front().kind == SimUserStep::recordOn)
        static_cast<void>(playSteps());
}

bool SimSession::askRecording(bool on)
{
    // Set before sending: a nonzero id halts the loop in playSteps until handle sees the answer
    // with the same id and clears it.
    recordingRequestId = nextId();
    return send(recordingRequestId, acRecordingStateRequest, amfBool(on));
}

bool SimSession::playSteps()
{
    // stepPos keeps the user's place between calls, so playSteps can stop for an answer or for
    // recording to start and be called again later. True means the session may go on, not that the
    // script is finished.
    while (stepPos < steps.size() && recordingRequestId == 0) {
        const SimUserStep& step = steps[stepPos];
        if (step.kind == SimUserStep::recordOn || step.kind == SimUserStep::recordOff) {
            // A step that asks for the state already in force is passed over without a request,
            // such as a leading recordOn after the system itself began recording.
            if (recording == (step.kind == SimUserStep::recordOn)) {
                ++stepPos;
                continue;
            }
            // stepPos stays on this step; handle moves it on once the system agrees.
            return askRecording(step.kind == SimUserStep::recordOn);
        }
        // Without recording the user waits for the system to start it.
        if (!recording)
            return true;
        if (!playStep(step))
            return false;
        ++stepPos;
    }
    return true;
}

bool SimSession::playStep(const SimUserStep& step)
{
    SimComponent* component = model.findByNames(step.path);
    const std::string where = "user step at line " + std::to_string(step.line) + ": ";
    if (!component) {
        say(where + "no component '" + step.path + "'");
        return false;
    }
    // Taken before the switch, so an action's event carries the locator as it was before
    // callMethod ran.
    const AmfRef locator = model.locatorOf(*component);
    switch (step.kind) {
    case SimUserStep::action: {
        const SimOutcome outcome = model.callMethod(*component, step.method, step.args);
        // What the user could not do happened nowhere, so nothing is recorded.
        if (!outcome.error.empty()) {
            say(where + outcome.error);
            return true;
        }
        std::vector<AmfRef> args;
        for (const SimArg& arg : step.args)
            args.push_back(argValue(arg));
        // No one waits for the answer to a recorded event: its id does not match
        // recordingRequestId, so handle just goes on after an ordinary reply.
        return send(nextId(), acRecordedAction,
                    event({{"locator", locator}, {"method", amfText(step.method)}, {"args", amfDense(args)}}));
    }
    case SimUserStep::verify: {
        std::vector<AmfRef> checked;
        for (const std::string& name : step.names) {
            const SimOutcome outcome = model.getProperty(*component, name);
            // Unlike an action the user could not do, a property that cannot be read makes the
            // step fail and sends nothing, not even the properties read so far.
            if (!outcome.error.empty()) {
                say(where + outcome.error);
                return false;
            }
            checked.push_back(amfRecord("", {{"name", amfText(name)}, {"value", outcome.value}}));
        }
        return send(nextId(), acRecordedVerification, event({{"locator", locator}, {"propList", amfDense(checked)}}));
    }
    case SimUserStep::tabular: {
        std::vector<SimArg> range;
        // A negative fromRow means no range, and getTabularData is called without arguments. Rows
        // 2 to 4 become two number arguments, 2 and 4, with their texts, and the event then has
        // mode 3.
        if (step.fromRow >= 0) {
            range.resize(2);
            range[0] = {SimArg::Kind::number, static_cast<double>(step.fromRow), false, std::to_string(step.fromRow)};
            range[1] = {SimArg::Kind::number, static_cast<double>(step.toRow), false, std::to_string(step.toRow)};
        }
        const SimOutcome rows = model.callMethod(*component, "getTabularData", range);
        if (!rows.error.empty()) {
            say(where + rows.error);
            return false;
        }
        // Mode 3 names its rows; mode 1 takes them all.
        return send(nextId(), acRecordedTabularVerification,
                    event({{"locator", locator},
                           {"verifyMode", amfNumber(step.fromRow >= 0 ? 3 : 1)},
                           {"values", rows.value},
                           {"fromRow", amfNumber(step.fromRow)},
                           {"toRow", amfNumber(step.toRow)}}));
    }
    // playSteps deals with these two kinds itself and does not pass them on to playStep.
    case SimUserStep::recordOn:
    case SimUserStep::recordOff:
        break;
    }
    return true;
}
