#pragma once
// Internal assertions: a broken invariant writes one trace line and ends the process.
// The condition's source text is part of the line, so write conditions the way they should read.

namespace Omrel {

[[noreturn]] void dbgAssertFailFunc(const char* message, const char* file, int line);

// Exit status of a process stopped by a failed assertion; no other exit code of the programs uses it.
constexpr int assertionExitStatus = 70;

} // namespace Omrel

#define DBG_ASSERT(cond) \
    ((cond) ? static_cast<void>(0) : ::Omrel::dbgAssertFailFunc("Assertion failed: " #cond, __FILE__, __LINE__))

// For checks whose reading differs from the expression the types allow (keys offer only == and <).
#define DBG_ASSERT_TEXT(cond, text) \
    ((cond) ? static_cast<void>(0) : ::Omrel::dbgAssertFailFunc("Assertion failed: " text, __FILE__, __LINE__))
