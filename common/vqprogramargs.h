#pragma once
// A program's command line read as UTF-8, whatever the locale says, before the toolkit sees it: the
// toolkit drops an argument it cannot convert, and the option before it then takes the next one.

#include <string>
#include <vector>

class ProgramArguments {
public:
    ProgramArguments(int argc, char** argv);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    // Empty when every argument is UTF-8; else why the line is refused, as the user reads it: the
    // first argument that is not (counted from 1), with each byte that is not UTF-8 shown as \xHH.
    const std::string& refusal() const { return refused; }

    // As the toolkit's entry takes them; they live as long as this object.
    int& count() { return argc; }
    wchar_t** values() { return pointers.data(); }

private:
    std::vector<std::wstring> texts;
    std::vector<wchar_t*> pointers;
    int argc;
    std::string refused;
};
