#pragma once
// Command-line helpers: repairing the arguments the program receives, quoting one argument,
// and searching the program search path.

#include <string>

// Each run of 2n+1 backslashes directly before a double quote becomes n backslashes; the
// arguments are shortened in place. Null entries are skipped.
void preprocessArgv(int argc, wchar_t** argv);

// The text in double quotes, each embedded double quote preceded by a backslash.
std::wstring quoteCmdStr(const std::wstring& text);

// The absolute path of the first existing file: name itself (against the working folder),
// then name in each folder of the search path; empty when there is none.
std::wstring findInPath(const std::wstring& name);

// The same search without the working folder: only the folders of the search path.
std::wstring findInSearchPath(const std::wstring& name);
