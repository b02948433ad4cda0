// The help book as shipped in the data folder, hand-written and generated pages alike: each page is
// valid HTML, every local link and anchor leads somewhere, every page carries the book's bar, and
// every word the editor can ask help for has its entry.
#include "helphtml.h"
#include "support/shell_quote.h"
#include "vqhelpbook.h"

#include "omrellib/_utf8.h"
#include "support/help_pages.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The ids of a page, read once.
const std::set<std::string>& idsOf(const std::filesystem::path& page)
{
    static std::map<std::filesystem::path, std::set<std::string>> read;
    // The canonical path is the key, so reference/../files.html and files.html share one entry and
    // the page is read once. The cache lives as long as the program, so pages must not change
    // while the tests run.
    const std::filesystem::path key = std::filesystem::weakly_canonical(page);
    if (!read.count(key)) {
        const std::vector<std::string> ids = attributeValues(readFile(key), "id");
        read[key] = std::set<std::string>(ids.begin(), ids.end());
    }
    // The reference stays valid while other pages are added, since a std::map does not move its
    // elements.
    return read[key];
}

TEST(HelpBook, HasTheStartPageAndItsParts)
{
    const std::filesystem::path folder = helpFolder();
    for (const char* page : {"Contents.html", "style.css", "getting-started.html", "language.html", "files.html",
                             "project-file.html", "run-filter.html", "command-line.html", "report.html",
                             "results-page.html", "reference/Index.html", "reference/Global.html"})
        EXPECT_TRUE(std::filesystem::exists(folder / page)) << page;
}

TEST(HelpBook, EveryPagePassesTheHtmlChecker)
{
    TempDir temp;
    for (const std::filesystem::path& page : helpPages()) {
        // Both output streams go to one file, which must end up empty: a complaint that leaves the
        // exit status at 0 fails the page too. Paths are quoted because the command goes through
        // the shell, and a machine without xmllint fails here by the exit status.
        const std::string command =
            "xmllint --html --noout " + shellQuote(page.string()) + " >" + shellQuote((temp.path / "said").string()) +
            " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << page;
        EXPECT_EQ(readFile(temp.path / "said"), "") << page;
    }
}

TEST(HelpBook, EveryLocalLinkAndAnchorLeadsSomewhere)
{
    size_t links = 0;
    for (const std::filesystem::path& page : helpPages()) {
        const std::string html = readFile(page);
        std::vector<std::string> targets = attributeValues(html, "href");
        const std::vector<std::string> sources = attributeValues(html, "src");
        targets.insert(targets.end(), sources.begin(), sources.end());
        for (const std::string& target : targets) {
            // Links to the web are left out, so the test needs no network. Other targets are taken
            // as paths relative to the page.
            if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0)
                continue;
            SCOPED_TRACE(page.string() + ": " + target);
            const size_t hash = target.find('#');
            // Without a hash, find gives npos and substr keeps the whole target. For
            // files.html#top the file is files.html; for #top it is empty, and the anchor is then
            // sought on the page itself.
            const std::string file = target.substr(0, hash);
            const std::filesystem::path linked = file.empty() ? page : page.parent_path() / file;
            ASSERT_TRUE(std::filesystem::is_regular_file(linked));
            // A book that stays inside its folder can be moved and shipped whole.
            EXPECT_EQ(std::filesystem::weakly_canonical(linked).string().rfind(
                          std::filesystem::weakly_canonical(helpFolder()).string(), 0),
                      0u);
            if (hash != std::string::npos) {
                // The part after the hash must equal an id exactly, so #Press does not match an id
                // press.
                EXPECT_TRUE(idsOf(linked).count(target.substr(hash + 1)));
            }
            ++links;
        }
    }
    // Guards against passing without having checked anything, as when no pages or no attributes
    // are found.
    EXPECT_GT(links, 500u);
}

TEST(HelpBook, NoIdTwiceOnAPage)
{
    for (const std::filesystem::path& page : helpPages()) {
        std::set<std::string> seen;
        // insert reports false in second when the id is already in the set, so the second
        // occurrence is the one reported.
        for (const std::string& id : attributeValues(readFile(page), "id"))
            EXPECT_TRUE(seen.insert(id).second) << page << ": " << id;
    }
}

TEST(HelpBook, EveryPageCarriesTheBookBar)
{
    for (const std::filesystem::path& page : helpPages()) {
        // A page outside the top folder reaches the bar's targets through one "../", so pages may
        // lie at most one folder deep. The bar is compared as whole text, including these
        // prefixes.
        const bool nested = page.parent_path() != helpFolder();
        const std::string bar = Omrel::toUtf8(helpBar(nested ? L"../" : L""));
        EXPECT_NE(readFile(page).find(bar), std::string::npos) << page;
    }
}

TEST(HelpBook, EveryWordHasItsEntryInTheBook)
{
    using Omrel::toUtf8;
    size_t words = 0;
    for (const auto& [word, entries] : helpWords()) {
        for (const HelpEntry& entry : entries) {
            const std::filesystem::path page = helpFolder() / toUtf8(entry.page);
            ASSERT_TRUE(std::filesystem::exists(page)) << page;
            // An entry without an anchor stands for the page as a whole, so the page's existence
            // is enough.
            if (!entry.anchor.empty()) {
                EXPECT_TRUE(idsOf(page).count(toUtf8(entry.anchor))) << page << "#" << toUtf8(entry.anchor);
            }
        }
        // The index lists every word for the words that several places explain.
        EXPECT_TRUE(idsOf(helpFolder() / toUtf8(helpIndexPage)).count(toUtf8(word))) << toUtf8(word);
        ++words;
    }
    // A lower bound, so that an empty or shrunken word table cannot pass unnoticed.
    EXPECT_GT(words, 250u);
}

} // namespace
