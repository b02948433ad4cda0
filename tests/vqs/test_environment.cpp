// The built-in classes are registered on the main thread before any test runs, as the programs
// do at start-up; a test that first registers them on a script thread would start the regular
// expression engine there and leave that thread's engine data behind.
#include "test_parser.h"

#include <gtest/gtest.h>

namespace {

class VqsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { registerClassesOnce(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new VqsEnvironment);

} // namespace
