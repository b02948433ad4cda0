// The toolkit is started and the built-in classes are registered once, before any test, as the
// generator does.
#include "support/toolkit_environment.h"

#include "vqs/vqsrti.h"

namespace {

class HelpgenEnvironment : public ToolkitEnvironment {
public:
    void SetUp() override
    {
        ToolkitEnvironment::SetUp();
        Omrel::VQS::vqsRegisterAllClasses();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new HelpgenEnvironment);

} // namespace
