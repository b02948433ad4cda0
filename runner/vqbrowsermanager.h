#pragma once
// The programs that host the application under test: finding the browsers and the AIR Debug
// Launcher, reading a custom command line, and starting a program as a script Process object.

#include "vqs/vqsvalue.h"

#include <string>
#include <vector>

// A program to start: its argument array, handed to the process as it is, and the command line
// the user reads in the launch messages.
struct BrowserCommand {
    std::wstring text;
    std::vector<std::wstring> args; // the program first; empty when there is nothing to start
};

// A command line typed by the user (a custom launch action, an execcommand parameter): trimmed,
// shown with its program quoted unless it begins with a double quote, and split once by the
// toolkit's rules, never by a shell. Blanks only: nothing to start, the text kept as given.
BrowserCommand commandLineCommand(const std::wstring& commandLine);
// A program found on disk, shown quoted.
BrowserCommand programCommand(const std::wstring& path);

// The finders write their not-found Error (with showErrorBox as its code) when the runner exists,
// and return an empty command. The browsers are looked for in the search path's folders only.
BrowserCommand browserFindSafari(bool showErrorBox);
BrowserCommand browserFindFirefox(bool showErrorBox);
// The launcher named by the preference adlExePath, with "-nodebug".
BrowserCommand findADL(bool showErrorBox);
// Safari's path without any message: empty when there is none, as on every Linux system.
std::wstring safariPath();

// Starts the program as a new script Process object (killed with the object unless detached)
// with the runner's interpreter; off the main thread the main thread starts it while this one
// waits, and a stop of the script passes through as the terminate exception. The object's process
// id is 0 when nothing started.
Omrel::VQS::VqsValue launchAppProcess(const std::vector<std::wstring>& args);
