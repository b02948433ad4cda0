#include "runner/flexlaunchurl.h"

#include "omrellib/_debug.h"
#include "omrellib/_utf8.h"
#include "vqfolders.h"
#include "vqs/vqsenvpath.h"
#include "vqs/vqsquote.h"

#include <wx/filename.h>
#include <wx/uri.h>

#include <boost/algorithm/string/replace.hpp>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

DBG_UNIT_REGISTER()

namespace {

// "\" and "/" both separate folders; a leading one makes the path absolute.
std::wstring absolutePath(std::wstring path, const std::wstring& baseDir)
{
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return Omrel::VQS::absolutePath(path, baseDir);
}

std::mutex pagesLock;
std::vector<std::string> pages;

// Removes the pages left when the program ends.
struct PageRemover {
    ~PageRemover() { removeTempHtmlLoaders(); }
} pageRemover;

bool writeAll(int fd, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// What follows "file:" without the authority, which the toolkit would read as the path's first folder.
std::wstring withoutFileAuthority(const std::wstring& url)
{
    std::wstring rest = url.substr(std::wcslen(L"file:"));
    if (rest.starts_with(L"//"))
        rest.erase(0, std::min(rest.find(L'/', 2), rest.size()));
    return rest;
}

} // namespace

std::wstring expandURL(const std::wstring& url, const std::wstring& baseDir, VqProjectOptions::AppLoadType type)
{
    if (type == VqProjectOptions::altAir)
        return absolutePath(url, baseDir);
    if (type == VqProjectOptions::altRemoteLoader)
        return url;
    wxURI uri(url);
    if (uri.HasScheme() && uri.GetScheme() != wxS("file"))
        return url;
    if (uri.HasScheme())
        uri = wxURI(withoutFileAuthority(url));
    std::wstring expanded = absolutePath(wxURI::Unescape(uri.GetPath()).ToStdWstring(), baseDir);
    std::replace(expanded.begin(), expanded.end(), L'\\', L'/');
    expanded = L"file://" + expanded;
    if (uri.HasQuery())
        expanded += L"?" + uri.GetQuery().ToStdWstring();
    if (uri.HasFragment())
        expanded += L"#" + uri.GetFragment().ToStdWstring();
    return expanded;
}

std::wstring loaderPageURL(const std::wstring& sdkVer)
{
    const std::wstring version = sdkVer.empty() ? L"3.2" : sdkVer;
    const wxString page = getDataDir() + L"/loader/sdk" + version + L"/VanquilLoader.html";
    return L"file://" + Omrel::VQS::absolutePath(page.ToStdWstring(), L"");
}

std::wstring createTempHtmlLoader(const std::wstring& url)
{
    std::wstring literal = Omrel::VQS::quoteStr(url);
    // "</script>" in the literal would end the script.
    boost::algorithm::replace_all(literal, L"<", L"\\u003c");
    const std::string page = Omrel::toUtf8(L"<script>document.location = \"" + literal + L"\";</script>");

    // Not the toolkit's temporary folder, which quietly takes another when TMPDIR is no folder.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    const std::string suffix = ".html";
    std::string name = (folder / "vqsXXXXXX").string() + suffix;
    // Created exclusively, mode 0600, and written through the same descriptor, which what another
    // thread starts meanwhile does not inherit.
    const int fd = error ? -1 : mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        DBG_TRACE(L"Could not launch create temporary file");
        return std::wstring();
    }
    const bool written = writeAll(fd, page);
    if (close(fd) != 0 || !written) {
        DBG_TRACE(L"Could not write temporary file");
        unlink(name.c_str());
        return std::wstring();
    }
    std::lock_guard lock(pagesLock);
    pages.push_back(name);
    return Omrel::fromUtf8(name);
}

void removeTempHtmlLoaders()
{
    std::lock_guard lock(pagesLock);
    for (const std::string& page : pages)
        unlink(page.c_str());
    pages.clear();
}
