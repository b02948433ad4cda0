#pragma once
// A run must not write one file through two names, nor write over a file it reads: the names the
// command line gives, and the files the run is known to read from its start, are compared as the
// files they lead to before anything is opened.

#include <wx/cmdline.h>
#include <wx/string.h>

#include <vector>

// A file the run reads, with what it is to the user ("the script file").
struct RunInput {
    wxString description;
    wxString name;
};

// The files of a run, each named as its opener takes the name; an empty name is absent.
struct RunFileNames {
    // A batch run writes its messages to standard output unless "o" names a file; standard output
    // and standard error also take what the application and the processes of the scripts print.
    bool batch = false;
    wxString output; // the "o" file
    wxString report; // the "ox" file
    wxString traceLog;
    std::vector<RunInput> inputs;
};

// The files the command line names, and in a batch run the files it reads that are known at its
// start: the project and its scripts, the files they include by a literal name, the run filter,
// the global class file, both class folders with the project's class cache (also before it
// exists), and the preferences.
RunFileNames runFileNames(const wxCmdLineParser& parser, const wxString& traceLog);

// Why the run cannot start, as the user reads it: an output is the same file as another output or
// as a file the run reads. Empty when every output stands apart. Names lead to the same file when
// what they name has one device and inode or, where nothing is yet, one place once links are
// followed. A character device, as a terminal or /dev/null, may take any of them; standard output
// and standard error may be one file, and the messages may share a pipe with either.
wxString runFileClash(const RunFileNames& names);
