// The built-in classes are registered once on the main thread before any test analyses a script.
#include "support/toolkit_environment.h"
#include "vqs/vqsrti.h"

#include <gtest/gtest.h>

namespace {

class BreakpointEnvironment : public ToolkitEnvironment {
public:
    void SetUp() override
    {
        ToolkitEnvironment::SetUp();
        Omrel::VQS::vqsRegisterAllClasses();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new BreakpointEnvironment);

} // namespace
