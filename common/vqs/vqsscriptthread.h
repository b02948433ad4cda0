#pragma once
// Script code runs on a thread of its own with a stack large enough that the interpreter's nesting
// limits, not the stack, end a deep recursion: 128 calls, each body nested to the expression and
// statement limits, take about half of it in the address-sanitizer build, whose frames are largest.

#include <cstddef>
#include <functional>

namespace Omrel::VQS {

constexpr std::size_t vqsScriptStackSize = 512u * 1024u * 1024u;

// Runs the job on a new thread with the script stack and waits for it; an exception the job
// throws is thrown again on the calling thread.
void vqsRunOnScriptStack(const std::function<void()>& job);

} // namespace Omrel::VQS
