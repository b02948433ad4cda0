#pragma once
// The path rule that the engine and the shell share: "." and ".." resolved, a leading "~" or "~user"
// expanded to that home folder and a relative path taken against a base folder (the working folder
// when the base is empty); environment variables and letter case untouched. A "~name" of no such user
// is a folder of that name, as the shell reads it.

#include <string>

class wxFileName;
class wxString;

namespace Omrel::VQS {

wxFileName absoluteFileName(const wxFileName& file, const wxString& base);
std::wstring absolutePath(const std::wstring& path, const std::wstring& baseFolder);
// The folder that holds the running program.
std::wstring executableFolder();
std::wstring currentFolder();

} // namespace Omrel::VQS
