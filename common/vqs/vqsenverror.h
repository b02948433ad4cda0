#pragma once
// The one place that reports a class-description file the environment cannot use.

#include <string>

namespace Omrel::VQS {

// Reports "Cannot load environment file " + path.
void loadEnvError(const std::wstring& path);

} // namespace Omrel::VQS
