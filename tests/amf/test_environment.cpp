/*
 * Registers the toolkit environment during static initialisation; GoogleTest owns and deletes it.
 */
#include "support/toolkit_environment.h"

namespace {
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);
} // namespace
