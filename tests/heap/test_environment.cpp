/*
 * Adds a global environment during static initialisation, whose set-up runs the toolkit's first,
 * then registers the classes.
 */
#include "support/toolkit_environment.h"
#include "vqs/test_parser.h"

namespace {

class HeapEnvironment : public ToolkitEnvironment {
public:
    void SetUp() override
    {
        ToolkitEnvironment::SetUp();
        registerClassesOnce();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new HeapEnvironment);

} // namespace
