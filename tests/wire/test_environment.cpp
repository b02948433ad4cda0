/*
 * Registers one console application environment with GoogleTest before main runs.
 */
#include "support/console_app_environment.h"

namespace {
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ConsoleAppEnvironment);
} // namespace
