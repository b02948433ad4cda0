/*
 * Turns a word into a page of the help book and opens that page in the browser. The word is first
 * matched against helpWords(), then the page found is checked on disk, with the contents page as
 * the fallback. An empty page means that neither file exists, and showWordHelp() then stops before
 * it looks for a browser.
 */
#include "vqhelp.h"

#include "vqbrowser.h"
#include "vqfolders.h"

#include "omrellib/_debug.h"
#include "vqs/vqsprocesslaunch.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/utils.h>

DBG_UNIT_REGISTER()

namespace {

// Outcomes written to the trace line; 0 is success.
enum HelpResult { helpShown = 0, helpNoPage = 1, helpNoBrowser = 2, helpLaunchFailed = 3 };

// The place that explains the word, relative to the help folder.
HelpEntry bookEntry(const std::wstring& word)
{
    const auto& words = helpWords();
    const auto found = words.find(word);
    if (found == words.end())
        return {helpContentsPage, std::wstring()};
    const std::vector<HelpEntry>& entries = found->second;
    // An entry without an anchor is a class page, and it wins over methods of other classes that
    // share the name.
    for (const HelpEntry& entry : entries)
        if (entry.anchor.empty())
            return entry;
    // A single place is answered directly. With two or more, the word itself becomes the anchor on
    // the index page.
    return entries.size() == 1 ? entries.front() : HelpEntry{helpIndexPage, word};
}

} // namespace

HelpEntry helpEntryForWord(const std::wstring& word)
{
    const wxString folder = getDataDir() + wxS("/help/");
    const HelpEntry entry = bookEntry(word);
    if (wxFileExists(folder + entry.page))
        return {(folder + entry.page).ToStdWstring(), entry.anchor};
    // The anchor is dropped here, since it belongs to the page that was not there.
    if (wxFileExists(folder + helpContentsPage))
        return {(folder + helpContentsPage).ToStdWstring(), std::wstring()};
    return {};
}

void showWordHelp(const std::wstring& word)
{
    int result = helpShown;
    const HelpEntry entry = helpEntryForWord(word);
    const std::wstring browser = entry.page.empty() ? std::wstring() : defaultBrowserPath();
    if (entry.page.empty()) {
        result = helpNoPage;
    } else if (browser.empty()) {
        result = helpNoBrowser;
    } else {
        // The fragment is added after the conversion, which would escape a "#" as part of the file
        // name.
        wxString url = wxFileSystem::FileNameToURL(wxFileName(entry.page));
        if (!entry.anchor.empty())
            url += wxS("#") + entry.anchor;
        // It stays open after the program, with whatever it starts.
        if (Omrel::VQS::launchProcess({browser, url.ToStdWstring()}, nullptr, false).leader == 0)
            result = helpLaunchFailed;
    }
    DBG_TRACE(L"showWordHelp result=%d", result);
}
