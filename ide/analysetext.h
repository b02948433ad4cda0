#pragma once
// Texts the editor makes from an analysis result: the completion list with each entry's image and
// the word-wrapped description under a call tip.

#include "vqs/vqscompletion.h"

#include <wx/string.h>

// Entries in the map's order, each as its name, '?' and its image number (1 property, 2 function,
// 3 application method) and a blank; an entry of another kind gets no image.
wxString completionListText(const Omrel::VQS::VqsAutoCompleteMap& items);

// Wraps at the last blank once a line passes width columns and stops after maxLines lines; a word
// longer than the width is never broken.
wxString wrapText(const wxString& text, int width, int maxLines);
