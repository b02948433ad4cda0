// Help on a script-language word, for the editors' context help.
#include "ide/vqmainview.h"
#include "omrellib/_debug.h"
#include "vqhelp.h"

DBG_UNIT_REGISTER()

void VqMainView::showHelp(const wxString& word)
{
    DBG_TRACE(L"VqMainView::showHelp - %ls", word.wc_str());
    showWordHelp(word.ToStdWstring());
}
