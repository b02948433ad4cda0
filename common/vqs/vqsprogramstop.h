#pragma once
// Whether the program has been asked to end, as a stop signal asks a batch run: a wait of the main
// thread for something outside the program gives way to it, so that the request is acted on in time.

namespace Omrel::VQS {

// The front end's test; none: never asked.
void setProgramStopTest(bool (*test)());
bool programStopRequested();

} // namespace Omrel::VQS
