#pragma once
// Whole files read as bytes into one string of their size, within a bound: every file the program
// reads for itself (project, scripts, class files, settings, reports) comes through here, so that
// none of them can hold a run on a FIFO, read a device without end or take the machine's memory.

#include "vqs/vqsfileopen.h"

#include <cstddef>
#include <string>

namespace Omrel::VQS {

enum class VqsFileRead { read, notOpened, notRegular, tooLarge, notRead };

// The bounds, each far above what such a file holds when people or this program write it, and low
// enough that reading and parsing one takes a second or so and a few times its size in memory.
inline constexpr size_t mebibyte = 1024 * 1024;
// Class files and the class cache: the custom ones travel to the agent in one frame of 64 MB, so a
// file of half that leaves room for the others (a large cache a run stores is about 20 MB).
inline constexpr size_t maxClassFileBytes = 32 * mebibyte;
// All the class files of the program's and the project's class folders together, as the agent gets
// them in one frame of 64 MB: their texts and names in UTF-8, and a little for each file's record.
inline constexpr size_t maxClassListBytes = 48 * mebibyte;
inline constexpr size_t classListBytesPerFile = 64;
// Scripts and includes: held as wide text while they run, four bytes a character.
inline constexpr size_t maxScriptFileBytes = 16 * mebibyte;
// The project: a few hundred bytes a script.
inline constexpr size_t maxProjectFileBytes = 16 * mebibyte;
// The run filter, the workspace and the preferences: the toolkit holds such a file as wide text, in
// lines and entries, some thirty times its size.
inline constexpr size_t maxSettingsFileBytes = 4 * mebibyte;
// An execution report: a long run's messages; it is read as it comes, never held whole.
inline constexpr size_t maxReportFileBytes = 256 * mebibyte;

struct VqsFileReadResult {
    VqsFileRead result = VqsFileRead::read;
    int error = 0; // errno of notOpened and notRead; EISDIR for a folder
};

// The file opened for reading as readFileBytes opens it; -1, with failure set, when it was not.
int openInputFile(const std::wstring& path, VqsFileKinds accepted, VqsFileReadResult& failure);

// Appends the file's bytes; opened without waiting, refused unless of a kind accepted, and refused as
// tooLarge past maxBytes (a file that grows meanwhile too).
[[nodiscard]] VqsFileReadResult readFileBytes(const std::wstring& path, std::string& bytes, size_t maxBytes,
                                              VqsFileKinds accepted = VqsFileKinds::regularOnly);

// Why the file was not read, as a sentence: "The file is not a regular file.", "The file is larger
// than 32 MB.", or the system's reason (also "Is a directory").
std::wstring fileReadReason(const VqsFileReadResult& read, size_t maxBytes);

// The same for a file refused for its kind or size only; empty for a file the system could not read,
// whose message says so by itself.
std::wstring refusalReason(const VqsFileReadResult& read, size_t maxBytes);

} // namespace Omrel::VQS
