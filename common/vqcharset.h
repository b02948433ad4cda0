#pragma once
// The character set the programs read and write system text in: file names, arguments and the
// environment's values are UTF-8 bytes on this system, whatever the locale says. Where nothing is
// set, as in most containers and many CI jobs, the locale is C, whose character set is ASCII:
// the toolkit would read every other byte as a character of its own and name other files.

// Takes the environment's character set, except that a C or POSIX locale, or one this system
// lacks, is taken in its UTF-8 form. Numbers stay in the C locale. The first thing a main does,
// before any name or argument is converted.
void selectCharacterSet();
