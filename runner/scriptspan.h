#pragma once
// A script's span among the messages of a run: from its start-of-script marker to the next marker,
// as the report groups them. The script succeeded when it ran to its end and no message of its span
// fails it, whichever thread wrote that message and whenever it came.

#include <mutex>

class VqUserMessage;

class ScriptSpan {
public:
    // Any thread: a message of the run, before it is shown. A marker closes the open span, and a
    // start-of-script marker opens the next. True when the span it closed is a script's that succeeded.
    [[nodiscard]] bool take(const VqUserMessage& message);
    // Script thread: the open span's script ran to its end.
    void ranToEnd();
    // The run ends without a marker; true as for take.
    [[nodiscard]] bool close();

private:
    bool closeLocked();

    std::mutex lock;
    bool open = false;
    bool failed = false;
    bool completed = false;
};
