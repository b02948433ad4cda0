/*
 * Prints the broken rule to stderr and aborts the whole process.
 */
#include "harness/fuzz_input.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(const char* rule)
{
    std::fprintf(stderr, "fuzz target: broken rule: %s\n", rule);
    std::abort();
}

} // namespace fuzz
