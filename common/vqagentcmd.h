#pragma once
// The command codes of the agent connection, in one table: what the agent sends, what the
// system sends (the Flex/AIR module and the scripts' synchronous requests), and the replies that
// both sides send. Header only, so the script engine's requests name the same codes.

#include <cstdint>

enum VqAgentCommand : int32_t {
    // Sent by the agent.
    acConnect = 1,
    acRecordedAction = 3,
    acRecordedVerification = 4,
    acRecordingStateRequest = 5,
    acRecordedTabularVerification = 6,

    // Sent by the system.
    acDisconnect = 2,
    acBeginRecording = 256,
    acStopRecording = 257,
    acRunnerState = 258,
    acExecutionFinishing = 259,
    acCallMethod = 260,   // a locator action, synchronous
    acGetProperty = 261,  // a locator property read, synchronous
    acGlobalMethod = 262, // a global function acting on a component, synchronous
    acCustomClassList = 263,
    acLoadApplication = 264,
    acExternalCall = 265, // synchronous
    acRecorderPreferences = 266,
    acAgentOption = 267,  // synchronous

    // Replies, in either direction.
    acReplyOk = 768,
    acReplyFailed = 769,
    acReplyInvalidCommand = 770,
};
