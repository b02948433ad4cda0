#pragma once
// User messages: what a run tells the user, the thread-safe queue that carries them to the main
// thread, and the list that keeps a run's messages for display and for the XML report.

#include "omrellib/_datetime.h"
#include "vqprojectnode.h"

#include <wx/filename.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <vector>

namespace Omrel::VQS {
class VqsLexerPosUnmanaged;
}
class VqLogXmlWriter;

// Single bits, so that filters combine them as masks.
enum UsrMsgType {
    umtInfo = 1,
    umtAction = 2,
    umtVerification = 4,
    umtTrace = 8,
    umtWarning = 16,
    umtError = 32,
    umtStartScript = 64,  // no report name: opens a script in the report
    umtEndProject = 128,  // no report name: closes the run's scripts
};

// A code bit: a note the IDE shows among a run's messages that is no part of any run (about an editor
// page, or a recorded step): a report of the list leaves it out, so it changes no run's verdict.
constexpr int umcNotOfARun = 2;

// The report name of one of the six ordinary types; empty for the markers and anything else.
wxString umt2Str(UsrMsgType type);
// Exact, case-sensitive; anything else throws "Invalid message type " + text.
UsrMsgType str2Umt(const wxString& text);

class VqUserMessage {
public:
    VqUserMessage();
    // A message of a run, stamped now.
    VqUserMessage(UsrMsgType type, int code, const wxString& text, const Omrel::VQS::VqsLexerPosUnmanaged* pos,
                  const VqProjectNode& node);
    // A message read back from a report: line is the report's 1-based value or -1, col is 0.
    VqUserMessage(UsrMsgType type, const wxString& text, const Omrel::DateTime::GDateTime& time,
                  const wxString& fileName, int line);
    virtual ~VqUserMessage() = default;

    virtual VqUserMessage* copy() const;

    Omrel::DateTime::GDateTime time;
    UsrMsgType type = umtInfo;
    int code = 0;  // bit 0 asks the IDE to show the text in a message box as well; umcNotOfARun
    wxString fileName;
    int line = -1;
    int col = -1;
    wxString text;
    wxString hierarchyPath;
    wxFileName scriptFile;
    VqUserMessage* next = nullptr;  // the queue's link; null outside a queue

protected:
    VqUserMessage(const VqUserMessage&) = default;
    VqUserMessage& operator=(const VqUserMessage&) = default;
};

// Whether a message fails the script whose span it falls in, from the script's start-of-script marker
// to the next marker: an Error of the run. The results page's Pass or Fail and the run's count of
// scripts that succeeded both go by it.
bool failsScript(const VqUserMessage& message);

// Filled on any thread, drained on the main thread. Owns what it holds.
class VqUserMessageQueue {
public:
    VqUserMessageQueue() = default;
    ~VqUserMessageQueue();
    VqUserMessageQueue(const VqUserMessageQueue&) = delete;
    VqUserMessageQueue& operator=(const VqUserMessageQueue&) = delete;

    // True when the queue already held a message: only the push into an empty queue needs to wake the consumer.
    bool push(VqUserMessage* message);
    VqUserMessage* pop();
    void clear();

    // Also read without the lock by producers that throttle themselves; a stale value only changes a sleep.
    std::atomic<int> count{0};

private:
    wxMutex mutex;
    VqUserMessage* pushTo = nullptr;
    VqUserMessage* popFrom = nullptr;
};

// A run's messages in arrival order; holds pointers and deletes nothing.
class VqUserMessageList : public std::vector<const VqUserMessage*> {
public:
    void add(const VqUserMessage* message) { push_back(message); }
    // Every message but the notes of no run. False when there is no writer or its file did not open.
    [[nodiscard]] bool save(VqLogXmlWriter* writer) const;
};
