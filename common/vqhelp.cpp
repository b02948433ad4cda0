#include "vqhelp.h"

#include "vqbrowser.h"
#include "vqfolders.h"

#include "omrellib/_debug.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/utils.h>

#include <cwctype>

DBG_UNIT_REGISTER()

namespace {

// Letters, digits, "_", "-" and inner dots: a word that cannot leave the help folder.
bool isPlainName(const std::wstring& word)
{
    if (word.empty() || word[0] == L'.')
        return false;
    for (wchar_t c : word)
        if (!(iswalnum(c) || c == L'_' || c == L'-' || c == L'.'))
            return false;
    return true;
}

// Outcomes written to the trace line; 0 is success.
enum HelpResult { helpShown = 0, helpNoPage = 1, helpNoBrowser = 2, helpLaunchFailed = 3 };

} // namespace

std::wstring helpPageForWord(const std::wstring& word)
{
    const wxString folder = getDataDir() + wxS("/help/");
    if (isPlainName(word) && wxFileExists(folder + word + wxS(".html")))
        return (folder + word + wxS(".html")).ToStdWstring();
    if (wxFileExists(folder + wxS("index.html")))
        return (folder + wxS("index.html")).ToStdWstring();
    return std::wstring();
}

void showWordHelp(const std::wstring& word)
{
    int result = helpShown;
    const std::wstring page = helpPageForWord(word);
    const std::wstring browser = page.empty() ? std::wstring() : defaultBrowserPath();
    if (page.empty()) {
        result = helpNoPage;
    } else if (browser.empty()) {
        result = helpNoBrowser;
    } else {
        const wxString url = wxFileSystem::FileNameToURL(wxFileName(page));
        const wchar_t* argv[] = {browser.c_str(), url.wc_str(), nullptr};
        if (wxExecute(argv, wxEXEC_ASYNC) <= 0)
            result = helpLaunchFailed;
    }
    DBG_TRACE(L"showWordHelp result=%d", result);
}
