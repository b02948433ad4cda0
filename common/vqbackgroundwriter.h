#pragma once
// A file written by a thread of its own. Writing only queues the bytes, so a reader that does not
// read (a FIFO, a pipe, a terminal stopped by flow control) holds that thread and never the
// program; the program decides, when it flushes or closes, how long it waits for the reader. The
// thread itself waits only for the file to take bytes, never inside a write: once the deadline has
// passed, it writes what the reader takes at once and gives up the rest.

#include <wx/string.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

class VqBackgroundWriter {
public:
    // When to stop waiting for the reader; none: as long as it takes.
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;

    // Creates or truncates the named file without waiting on another process: a FIFO without a
    // reader fails at once (ENXIO), like a folder or a missing folder. Null when it did not open;
    // errno says why.
    static std::unique_ptr<VqBackgroundWriter> create(const wxString& name);
    // Writes to a descriptor that others may share, such as standard output: it is never closed,
    // and its flags are left alone.
    static std::unique_ptr<VqBackgroundWriter> borrow(int descriptor);
    // Closes without a deadline unless close() was called.
    ~VqBackgroundWriter();
    VqBackgroundWriter(const VqBackgroundWriter&) = delete;
    VqBackgroundWriter& operator=(const VqBackgroundWriter&) = delete;

    // Queues the bytes after the ones before, never waiting. After a failed write, once bytes were
    // given up and after close() they are dropped: what was written never has a gap.
    void write(std::string_view bytes);
    // Waits until everything queued is written or a write failed; at the deadline, what the reader
    // does not take at once is given up. True when everything was written.
    bool flush(Deadline deadline);
    // Flushes as above, closes a descriptor of its own and ends the thread; true when everything
    // was written and the close worked.
    bool close(Deadline deadline);
    // The system error of the first failed write or of the close; 0 when none failed.
    int error() const;
    // Whether bytes were given up because the reader had not taken them by the deadline, or by the
    // time that stopWaitingBy set.
    bool timedOut() const;
    // Whether the time that stopWaitingBy set, and not the deadline, gave them up.
    bool stoppedWaiting() const;

    // From now on no writer waits for its reader past this time, whatever its deadline, the waits
    // under way included: the program was asked to end. An earlier time than one set before wins.
    // Any thread.
    static void stopWaitingBy(std::chrono::steady_clock::time_point time);

private:
    struct State;

    // socket: sent to without waiting, whatever the descriptor's flags. blocking: a descriptor that
    // waits for its reader and is not this writer's to change. Null when the thread's wake-up event
    // could not be made; errno says why.
    static std::unique_ptr<VqBackgroundWriter> start(int descriptor, bool owned, bool socket, bool blocking);
    VqBackgroundWriter(int descriptor, bool owned, bool socket, bool blocking, int wake);
    void run();
    int writeOut(const std::string& bytes);
    bool finish(Deadline deadline, bool closing);

    std::unique_ptr<State> state;
    std::thread thread;
};
