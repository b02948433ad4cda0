#pragma once
// The simulated user's actions, read from a file of one step a line:
//   record on | record off            ask the system to start or stop recording
//   action PATH METHOD [ARG ...]      act on a component and report it (3)
//   verify PATH PROPERTY [PROPERTY ...]  pick properties to verify (4)
//   tabular PATH [FROM TO]            pick the rows of a grid to verify, all or a range (6)
// PATH names the component by automation names from the top, "Login/userName". An ARG is a
// "quoted text" (with \" and \\), a number, true, false or null. Blank lines and lines that begin
// with # are skipped.

#include "simrequest.h"

#include <string>
#include <vector>

struct SimUserStep {
    enum Kind { recordOn, recordOff, action, verify, tabular };
    Kind kind = action;
    int line = 0;
    std::string path;
    std::string method;             // action
    std::vector<SimArg> args;       // action
    std::vector<std::string> names; // verify: the properties
    int fromRow = -1;               // tabular range, -1 for every row
    int toRow = -1;
};

// False with "FILE:LINE: reason" for a file that cannot be read or holds a step it cannot take.
[[nodiscard]] bool readUserFile(const std::string& fileName, std::vector<SimUserStep>& steps, std::string& error);
