#pragma once
// Runs a helper program to its end and collects what it writes. Safe on any thread: it does not
// go through the toolkit's process table, which belongs to the main thread.

#include <string>
#include <vector>

// The program is searched in PATH; its arguments are passed as they are, without a shell.
// false when it cannot be started or does not exit with status 0.
bool runAndCapture(const std::vector<std::string>& argv, std::string& output);
