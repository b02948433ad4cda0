#pragma once
// Standard input, output and error closed when a program starts: the system gives their numbers to
// the next files the program opens, which then take what was meant for them (a trace log that
// receives the messages, an agent connection that receives the diagnostics).

// Opens /dev/null on each of descriptors 0 to 2 that is closed. The first thing a main does.
void keepStandardDescriptorsOpen();

// Whether the descriptor (0, 1 or 2) was closed when keepStandardDescriptorsOpen ran.
bool standardDescriptorWasClosed(int descriptor);
