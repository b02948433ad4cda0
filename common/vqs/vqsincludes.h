#pragma once
// Where the include statement finds the files it names, and which files a set of scripts includes
// before any of them runs.

#include <string>
#include <vector>

namespace Omrel::VQS {

// The file an include statement in includingFile finds for name: beside includingFile, else in
// includeFolder; "~" is the home folder. Empty when neither holds a regular file of that name.
std::wstring findIncludedFile(const std::wstring& name, const std::wstring& includingFile,
                              const std::wstring& includeFolder);

// The files that the scripts include by a name written as a literal (include "common.vqs";), and
// the files those include, each once and none of the scripts themselves. A name computed as the
// script runs is not known before. The scripts are read as the run would read them, but the run
// reads them again.
std::vector<std::wstring> literalIncludes(const std::vector<std::wstring>& scripts, const std::wstring& includeFolder);

} // namespace Omrel::VQS
