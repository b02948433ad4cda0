#pragma once
// A run must not write one file through two names, nor write over a file it reads: the names the
// command line gives, and the files the run is known to read from its start, are compared as the
// files they lead to before anything is opened.

#include "ide/knowninputs.h"

#include <wx/cmdline.h>
#include <wx/string.h>

#include <vector>

// The files of a run, each named as its opener takes the name; an empty name is absent.
struct RunFileNames {
    // A batch run writes its messages to standard output unless "o" names a file; standard output
    // and standard error also take what the application and the processes of the scripts print.
    bool batch = false;
    wxString output; // the "o" file
    wxString report; // the "ox" file
    wxString traceLog;
    // The project's class cache, which the run reads and then writes by replacing its name.
    wxString classCache;
    // The folders whose plain, visible "*.xml" files the run reads as class files, also those that
    // are not there yet.
    std::vector<wxString> classFolders;
    // The other files the run reads.
    std::vector<RunInput> inputs;
};

// The files the program reads that are known before it runs the project (none when the name is
// empty): the project and its scripts, the files they include by a literal name, both class folders
// with the project's class cache (also before it exists), the global class file and the
// preferences; in the IDE the project's workspace too.
RunFileNames knownFiles(const wxString& projectFile, bool batch);

// Every file the program reads of those: the other inputs, then the class cache.
std::vector<RunInput> inputsOf(const RunFileNames& names);

// The files the command line names, and those known: in a batch run the run filter too.
RunFileNames runFileNames(const wxCmdLineParser& parser, const wxString& traceLog);

// Why the run cannot start, and where that may be said.
struct RunFileClash {
    // As the user reads it; empty when every output stands apart.
    wxString reason;
    // A standard stream that is a file the run reads takes nothing, the reason neither.
    bool standardOutputIsInput = false;
    bool standardErrorIsInput = false;
};

// An output is the same file as another output or as a file the run reads, or would be read as a
// class file. Names lead to the same file when what they name has one device and inode or, where
// nothing is yet, one place once links are followed. A character device, as a terminal or
// /dev/null, may take any of them; standard output and standard error may be one file, and the
// messages may share a pipe with either. The class cache clashes with a file the run reads through
// its name, not with what a link at its name leads to, since that link is replaced.
RunFileClash runFileClash(const RunFileNames& names);
