#pragma once
// The one place that reports a class-description file the environment cannot use.

#include <string>

namespace Omrel::VQS {

// Traces "Cannot load environment file " + path and, once the runner exists, reports it as an Error.
void loadEnvError(const std::wstring& path);

} // namespace Omrel::VQS
