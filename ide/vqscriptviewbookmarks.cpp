// The page's ten bookmarks: marker i on a line, followed by its handle as the text changes.
#include "ide/vqmainview.h"
#include "ide/vqscriptview.h"

#include <algorithm>

// Holds each bookmark as a marker handle and looks its line up on demand, with -1 for none, so
// toggling and jumping both compare that line with the caret's.
int VqScriptView::bookmarkLine(int bookmark)
{
    const int handle = bookmarkHandles[bookmark];
    return handle ? MarkerLineFromHandle(handle) : -1;
}

void VqScriptView::placeBookmark(int bookmark, int line)
{
    if (bookmarkHandles[bookmark])
        MarkerDeleteHandle(bookmarkHandles[bookmark]);
    // A negative line only removes the bookmark. MarkerAdd returns -1 on failure, stored as 0 to
    // mean unset.
    bookmarkHandles[bookmark] = line >= 0 ? std::max(0, MarkerAdd(line, mkBookmark0 + bookmark)) : 0;
}

void VqScriptView::OnBmToggle(wxCommandEvent& event)
{
    const int bookmark = event.GetId() - ID_TOGGLE_BOOKMARK_FIRST;
    const int line = GetCurrentLine();
    placeBookmark(bookmark, bookmarkLine(bookmark) == line ? -1 : line);
}

void VqScriptView::OnBmGoto(wxCommandEvent& event)
{
    const int line = bookmarkLine(event.GetId() - ID_GOTO_BOOKMARK_FIRST);
    if (line >= 0 && line != GetCurrentLine())
        GotoLine(line);
}
