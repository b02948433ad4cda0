#pragma once
// The program's environment as the engine reads and changes it. Scripts change it on the script
// thread while the editor's analysis reads it on its own, so every access takes one lock.

#include <optional>
#include <string>

namespace Omrel::VQS {

// The variable's value; none when it is not set.
std::optional<std::wstring> vqsReadEnvironment(const std::wstring& name);
// Sets the variable for this program and the processes it starts later; false when the
// system refuses (an empty name, or one containing "=").
bool vqsWriteEnvironment(const std::wstring& name, const std::wstring& value);

} // namespace Omrel::VQS
