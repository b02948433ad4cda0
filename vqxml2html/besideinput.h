#pragma once
// Where vqxml2html says something: on a standard stream that does not write into the report it
// reads, whichever stream the shell opened on that report and whatever else the line holds.

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

// The names a command line may give as the input, found without the toolkit's parser, which stops at
// the first error it meets: each value of "-i" or "--input" in the forms that parser takes ("-i a",
// "-ia", "-i=a", "-i:a", "--input a", "--input=a", "--input:a"), whatever stands before it. More
// names than the parser would take, never fewer. Arguments and names are bytes, as the system has them.
std::vector<std::string> namedInputs(const std::vector<std::string>& arguments);

// Writes the text on the first of the streams that writes into none of the named files; on none
// when each does.
void sayBesideInputs(const std::string& text, std::initializer_list<std::FILE*> streams,
                     const std::vector<std::string>& inputs);
