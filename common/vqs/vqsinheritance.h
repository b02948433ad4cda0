#pragma once
// What the processes this program starts inherit from it: standard input, output and error and no
// other descriptor, and the signal handling that the program's caller gave it, never the program's own.

#include <signal.h>

namespace Omrel::VQS {

// Marks every descriptor above standard error close-on-exec. The program opens its own descriptors
// so; this is for those the toolkit opens without the mark, right after it opened them, and for
// those the program's caller left open.
void markDescriptorsCloseOnExec();

// A write that cannot be done fails with an error instead of ending the program: to a reader that
// went away with EPIPE (SIGPIPE), past the file-size limit the program's caller set (ulimit -f) with
// EFBIG (SIGXFSZ). The signals are caught, not ignored, because an ignored signal stays ignored in
// what the program starts; an ignore the program's caller gave it stays, as that is the caller's.
// Libraries that ignore a signal for the whole process as they start (the window toolkit, Tcl) are
// undone by calling these again after them.
void catchPipeSignal();
void catchFileSizeSignal();

// For a start that sets the signal handling itself: the signal mask the program's caller gave it,
// and every signal but those the caller gave it ignored, which are to go back to their default.
const sigset_t& callersSignalMask();
const sigset_t& signalsNotIgnoredByCaller();

} // namespace Omrel::VQS
