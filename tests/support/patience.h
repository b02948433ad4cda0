#pragma once
// How long a test waits for a condition before it calls the wait failed: long enough for the
// sanitizer build on a busy two-core machine, and spent only when the condition never comes.

#include <chrono>

inline constexpr std::chrono::seconds testPatience{60};
