#pragma once
// The pages of the help book in the source tree, and the parts of them that tests check: the blocks
// of example text and the links and anchors.

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

// The data folder's "help" folder, as the build uses it.
inline std::filesystem::path helpFolder()
{
    return std::filesystem::path(VANQUIL_TEST_DATA) / ".." / ".." / "data" / "help";
}

// Every HTML page of the book, in path order.
inline std::vector<std::filesystem::path> helpPages()
{
    std::vector<std::filesystem::path> pages;
    for (const auto& item : std::filesystem::recursive_directory_iterator(helpFolder()))
        if (item.path().extension() == ".html")
            pages.push_back(item.path());
    std::sort(pages.begin(), pages.end());
    return pages;
}

// Text of HTML as a browser shows it: the four escapes the pages use.
inline std::string unescapeHtml(std::string text)
{
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                   {"&amp;", "&"}})
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
    return text;
}

// One pre element: its class, its data-file and data-exit attributes, and its text as shown.
struct HelpBlock {
    std::string kind;
    std::string file;
    std::string exit;
    std::string text;
};

inline std::string attribute(const std::string& attributes, const std::string& name)
{
    std::smatch match;
    const std::regex pattern(" " + name + "=\"([^\"]*)\"");
    return std::regex_search(attributes, match, pattern) ? match[1].str() : std::string();
}

inline std::vector<HelpBlock> helpBlocks(const std::string& html)
{
    static const std::regex pre("<pre([^>]*)>([\\s\\S]*?)</pre>");
    std::vector<HelpBlock> blocks;
    for (std::sregex_iterator it(html.begin(), html.end(), pre), end; it != end; ++it) {
        const std::string attributes = (*it)[1].str();
        std::string text = unescapeHtml((*it)[2].str());
        // A browser drops the line break right after the start tag.
        if (!text.empty() && text.front() == '\n')
            text.erase(0, 1);
        blocks.push_back({attribute(attributes, "class"), attribute(attributes, "data-file"),
                          attribute(attributes, "data-exit"), text});
    }
    return blocks;
}

// The values of an attribute (href, id, src) on every element of the page that has it.
inline std::vector<std::string> attributeValues(const std::string& html, const std::string& name)
{
    std::vector<std::string> values;
    const std::regex pattern("<[a-zA-Z][^>]* " + name + "=\"([^\"]*)\"");
    for (std::sregex_iterator it(html.begin(), html.end(), pattern), end; it != end; ++it)
        values.push_back((*it)[1].str());
    return values;
}
