/*
 * Rewrites arguments in place, quotes an argument, and finds files by name. findInPath tries the
 * name as it stands and turns to findInSearchPath for a relative name that is no file there. Both
 * take their result from absoluteIfFile, so an empty text means that no such file exists.
 */
#include "vqcmdline.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <cwchar>

void preprocessArgv(int argc, wchar_t** argv)
{
    for (int i = 0; i < argc; ++i) {
        wchar_t* arg = argv[i];
        if (!arg)
            continue;
        const size_t length = std::wcslen(arg);
        // out never passes pos, because a run is never lengthened; that is why the argument can be
        // rewritten in place.
        size_t out = 0;
        size_t pos = 0;
        while (pos < length) {
            if (arg[pos] != L'\\') {
                arg[out++] = arg[pos++];
                continue;
            }
            size_t run = 0;
            while (pos + run < length && arg[pos + run] == L'\\')
                ++run;
            const bool beforeQuote = pos + run < length && arg[pos + run] == L'"';
            // Three backslashes before a quote leave one, while two before a quote, or three
            // before a letter, stay. The quote itself is copied in the next round.
            const size_t keep = beforeQuote && run % 2 == 1 ? run / 2 : run;
            for (size_t k = 0; k < keep; ++k)
                arg[out++] = L'\\';
            pos += run;
        }
        arg[out] = L'\0';
    }
}

std::wstring quoteCmdStr(const std::wstring& text)
{
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"')
            out += L'\\';
        out += c;
    }
    out += L'"';
    return out;
}

namespace {

wxString searchPathVariable()
{
    // Path, then path, win over PATH when they are set, even to an empty value.
    for (const wxChar* name : {wxS("Path"), wxS("path")})
        if (wxGetEnv(name, nullptr))
            return name;
    return wxS("PATH");
}

std::wstring absoluteIfFile(const wxString& path)
{
    if (!wxFileExists(path))
        return std::wstring();
    wxFileName file(path);
    file.MakeAbsolute();
    return file.GetFullPath().ToStdWstring();
}

} // namespace

std::wstring findInPath(const std::wstring& name)
{
    if (name.empty())
        return std::wstring();
    const std::wstring found = absoluteIfFile(name);
    // An absolute name is not joined to the search folders when it is no file.
    if (!found.empty() || wxIsAbsolutePath(name))
        return found;
    return findInSearchPath(name);
}

std::wstring findInSearchPath(const std::wstring& name)
{
    if (name.empty())
        return std::wstring();
    wxString folders;
    wxGetEnv(searchPathVariable(), &folders);
    // This mode skips empty entries, so "/a::/b" gives two folders and no empty one.
    wxStringTokenizer tokens(folders, wxS(":"), wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens()) {
        wxString folder = tokens.GetNextToken();
        if (!folder.EndsWith(wxS("/")))
            folder += wxS('/');
        const std::wstring found = absoluteIfFile(folder + name);
        if (!found.empty())
            return found;
    }
    return std::wstring();
}
