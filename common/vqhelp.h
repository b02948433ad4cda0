#pragma once
// Help on a script-language word, from the help pages shipped in the data folder.

#include <string>

// The page for the word: "<data>/help/<word>.html" when the word is a plain name and that
// page exists, else the help index "<data>/help/index.html"; empty when neither exists.
std::wstring helpPageForWord(const std::wstring& word);

// Opens helpPageForWord(word) in the default browser; main thread only. Reports nothing to
// the user; the outcome goes to the trace log.
void showWordHelp(const std::wstring& word);
