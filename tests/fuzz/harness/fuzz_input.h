#pragma once
// What a fuzz input means to a target: its bytes as text, split into a few lines of settings and a body.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline std::string_view bytesOf(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The first `count` lines, each without its line feed, and then the rest as it is; lines that the
// input lacks are empty.
inline std::vector<std::string_view> splitLines(std::string_view input, size_t count)
{
    std::vector<std::string_view> parts;
    for (size_t i = 0; i < count; ++i) {
        const size_t end = input.find('\n');
        parts.push_back(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
    parts.push_back(input);
    return parts;
}

// Stops the program with a message: a broken rule that the sanitizers cannot see for themselves.
[[noreturn]] void fail(const char* rule);

inline void check(bool holds, const char* rule)
{
    if (!holds)
        fail(rule);
}

} // namespace fuzz
