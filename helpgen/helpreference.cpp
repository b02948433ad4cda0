/*
 * Builds the reference pages in memory, keyed by file name, then brings the folder in line with
 * that map. The same map decides what is written and which HTML files are left over, so a page
 * missing from it disappears from the folder. The first step that fails ends the work and leaves
 * its reason in error.
 */
#include "helpreference.h"

#include "helpclasspage.h"
#include "helpcomponentpage.h"
#include "helphtml.h"
#include "helpindexpage.h"
#include "vqhelpbook.h"

#include "omrellib/_utf8.h"
#include "vqs/vqsafewrite.h"
#include "vqs/vqsrti.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

std::map<std::string, std::string> referencePages(const std::vector<ComponentClass>& components)
{
    std::map<std::string, std::string> pages;
    for (Omrel::VQS::VqsClassRTI* cls : helpClasses())
        pages[Omrel::toUtf8(cls->name()) + ".html"] = helpPage(cls->name(), L"../", classPageBody(*cls));
    pages["Index.html"] = helpPage(L"Reference index", L"../", indexPageBody());
    for (const ComponentClass& cls : components)
        pages[Omrel::toUtf8(cls.name) + ".html"] = helpPage(cls.name, L"../", componentPageBody(components, cls));
    // Unlike the class names, this constant serves as the whole file name, with no ending added.
    pages[Omrel::toUtf8(helpComponentsPage)] = helpPage(L"Component classes", L"../", componentsIndexBody(components));
    return pages;
}

namespace {

// A file that cannot be opened leaves the stream failed and counts as different, so a missing page
// gets written. Binary mode compares the bytes as they are on disk.
bool holds(const std::filesystem::path& file, const std::string& content)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    return in && read.str() == content;
}

} // namespace

bool writeReference(const std::filesystem::path& folder, const std::vector<ComponentClass>& components,
                    std::string& error)
{
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        error = "cannot make " + folder.string() + ": " + code.message();
        return false;
    }
    const std::map<std::string, std::string> pages = referencePages(components);
    for (const auto& [name, content] : pages) {
        const std::filesystem::path file = folder / name;
        if (!holds(file, content) && !writeFileReplacing(file.string(), content)) {
            error = "cannot write " + file.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    // Comes after the writing, so a failed write leaves the old pages in place. Entries with an
    // extension other than .html stay.
    for (const auto& item : std::filesystem::directory_iterator(folder, code)) {
        const std::string name = item.path().filename().string();
        if (item.path().extension() == ".html" && !pages.count(name) && !std::filesystem::remove(item.path(), code)) {
            error = "cannot remove " + item.path().string() + ": " + code.message();
            return false;
        }
    }
    // A folder that cannot be opened gives an empty loop, and its failure shows only here.
    if (code) {
        error = "cannot list " + folder.string() + ": " + code.message();
        return false;
    }
    return true;
}
