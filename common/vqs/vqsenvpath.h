#pragma once
// Paths of class-description files and folders: "." and ".." resolved, a leading "~" expanded and
// a relative path taken against a base folder; environment variables and letter case untouched.

#include <string>

namespace Omrel::VQS {

std::wstring absolutePath(const std::wstring& path, const std::wstring& baseFolder);
// The folder that holds the running program.
std::wstring executableFolder();
std::wstring currentFolder();

} // namespace Omrel::VQS
