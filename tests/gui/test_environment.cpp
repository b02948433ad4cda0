#include "support/gui_environment.h"

namespace {
const auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
} // namespace
