#pragma once
// One run of the simulated application: connect, register, answer the system's requests from the
// model, play the simulated user while recording is on, and misbehave when told to.

#include "amfwriter.h"
#include "simmodel.h"
#include "simoptions.h"
#include "simsocket.h"
#include "simuser.h"
#include "vqframereader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SimSession {
public:
    SimSession(const SimOptions& options, std::vector<SimUserStep> steps);
    // The program's exit status; messages go to standard error.
    int run();

private:
    // One frame the system sent.
    struct Frame {
        uint32_t id = 0;
        int32_t cmd = 0;
        std::vector<unsigned char> payload;
    };
    enum class Next { goOn, closeNormally, fail };

    bool connectAndRegister();
    // The next frame; false when the connection ended (closed tells whether the peer closed it).
    bool nextFrame(Frame& frame, bool& closed);
    Next handle(const Frame& frame);
    Next answerRequest(const Frame& frame);
    SimOutcome perform(int32_t cmd, const SimRequest& request);

    bool send(uint32_t id, int32_t cmd, const AmfRef& value);
    bool sendRaw(const std::vector<unsigned char>& bytes);
    bool reply(const Frame& frame, const SimOutcome& outcome);
    uint32_t nextId();

    // The simulated user.
    void startPlaying();
    bool playSteps();
    bool playStep(const SimUserStep& step);
    bool askRecording(bool on);

    // The class descriptions of the connect message: the login form's, and a misbehaviour's.
    std::vector<AmfRef> classDescriptions() const;
    // Misbehaviour at the first request; none for a mode that misbehaves elsewhere or not at all.
    std::optional<Next> playHostile(const Frame& request);
    Next flood();
    // Waits for the system to close the connection after a misbehaviour.
    Next awaitClose(const std::string& what);

    int fail(const std::string& message);

    const SimOptions options;
    const std::vector<SimUserStep> steps;
    SimSocket socket;
    VqFrameReader reader;
    std::vector<unsigned char> received;
    size_t receivedPos = 0;
    SimModel model;
    uint32_t lastId = 1;
    int requests = 0;
    int maxNesting = 5;
    bool recording = false;
    size_t stepPos = 0;
    uint32_t recordingRequestId = 0; // the id of a 5 awaiting its answer
};
