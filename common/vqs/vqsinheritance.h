#pragma once
// What the processes this program starts inherit from it: standard input, output and error and no
// other descriptor, and the signal handling that the program's caller gave it, never the program's own.

#include <signal.h>

namespace Omrel::VQS {

// Marks every descriptor above standard error close-on-exec. The program opens its own descriptors
// so; this is for those the toolkit opens without the mark, right after it opened them, and for
// those the program's caller left open.
void markDescriptorsCloseOnExec();

// A reader that goes away makes a write to it fail with EPIPE instead of ending the program. The
// signal is caught, not ignored, because an ignored signal stays ignored in what the program starts;
// an ignore the program's caller gave it stays, as that is the caller's. Libraries that ignore the
// signal for the whole process as they start (the window toolkit, Tcl) are undone by calling this
// again after them.
void catchPipeSignal();

// For a start that sets the signal handling itself: the signal mask the program's caller gave it,
// and every signal but those the caller gave it ignored, which are to go back to their default.
const sigset_t& callersSignalMask();
const sigset_t& signalsNotIgnoredByCaller();

} // namespace Omrel::VQS
