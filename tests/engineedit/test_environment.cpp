/*
 * Calls addRunnerEnvironment while statics are initialised, before any test runs.
 */
#include "support/runner_environment.h"

namespace {

const bool environment = (addRunnerEnvironment(), true);

} // namespace
