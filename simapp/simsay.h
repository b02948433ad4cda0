#pragma once
// What vqsimapp tells the person running it, on standard error.

#include <string>

// One line "vqsimapp: text", written in one piece: the system it talks to writes to the same
// terminal or pipe, and its lines must not land inside ours.
void say(const std::string& text);
