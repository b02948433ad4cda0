#pragma once
// The character set the programs convert system text in: file names, arguments and the values of
// the environment are UTF-8 bytes on this system, whatever the locale says. Where nothing is set,
// as in most containers and many CI jobs, the locale is C, whose character set is ASCII: a folder
// that the environment names outside ASCII would not convert and be taken for none.

// Takes the environment's character set, except that a C or POSIX locale, or one this system
// lacks, is taken in its UTF-8 form. Only characters: numbers stay in the C locale. The first thing
// a main does, before any text is converted.
void selectCharacterSet();
