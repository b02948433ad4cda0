#pragma once
// Whether the program has been asked to end, as a stop signal asks a batch run: work of the main thread
// that no event reaches (a wait for a helper program, the class files' load and merge) gives way to
// it, so that the request is acted on in time.

namespace Omrel::VQS {

// The front end's test; none: never asked.
void setProgramStopTest(bool (*test)());
bool programStopRequested();

} // namespace Omrel::VQS
