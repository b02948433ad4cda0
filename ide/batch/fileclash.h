#pragma once
// A batch run must not write one file through two names, nor write over a file it reads: the
// names the command line gives are compared as the files they lead to, before anything is opened.

#include <wx/cmdline.h>
#include <wx/string.h>

// The files of a batch run, each named as its opener takes the name; an empty name is absent.
struct BatchFileNames {
    wxString output;    // the "o" file; empty: standard output
    wxString report;    // the "ox" file
    wxString project;   // the project file the run reads
    wxString runFilter; // the run filter file the run reads
    wxString traceLog;
};

// The files the command line names, as the run opens them.
BatchFileNames batchFileNames(const wxCmdLineParser& parser, const wxString& traceLog);

// Why the run cannot start, as the user reads it: an output is the same file as the other output,
// as a file the run reads or as its trace log. Empty when every output stands apart. Names lead to
// the same file when what they name has one device and inode or, where nothing is yet, one place
// once links are followed. A character device, as a terminal or /dev/null, may take both outputs.
wxString batchFileClash(const BatchFileNames& names);
