#pragma once
// A text as one word of a POSIX shell command line, whatever characters it holds.

#include <string>

inline std::string shellQuote(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
