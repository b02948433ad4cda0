#pragma once
// The one place that reports a class description the environment cannot use.

#include <string>

namespace Omrel::VQS {

// Traces "Cannot load environment file " + path and, once the runner exists, reports it as an Error.
void loadEnvError(const std::wstring& path);

// Traces and reports a class description received from the application under test that is not
// taken, by the reason and the start of the text.
void receivedClassError(const std::wstring& reason, const std::wstring& text);

} // namespace Omrel::VQS
