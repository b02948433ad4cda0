#pragma once
// Help on a script-language word, from the help book shipped in the data folder's "help" folder.

#include "vqhelpbook.h"

#include <string>

// Where the book explains the word, with the page as a full path: the class page for a class name,
// the one entry of a word that one place explains, the index entry of a word that several classes
// share, else the contents page. The page is empty when the book does not have it.
HelpEntry helpEntryForWord(const std::wstring& word);

// Opens helpEntryForWord(word) in the default browser; main thread only. Reports nothing to the
// user; the outcome goes to the trace log.
void showWordHelp(const std::wstring& word);
