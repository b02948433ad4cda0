#pragma once
// The pages of the help book in the source tree, and the parts of them that tests check: the blocks
// of example text and the links and anchors.

#include <algorithm>
#include <cctype>
#include <filesystem>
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

// The value of an attribute in the text of a start tag; empty when it has none.
inline std::string attribute(const std::string& tag, const std::string& name)
{
    const std::string start = " " + name + "=\"";
    const size_t at = tag.find(start);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + start.size();
    return tag.substr(from, tag.find('"', from) - from);
}

// Pages are scanned by hand: the standard library's regular expressions recurse per character and
// overflow the stack on long blocks in a sanitizer build.
inline std::vector<HelpBlock> helpBlocks(const std::string& html)
{
    std::vector<HelpBlock> blocks;
    for (size_t at = html.find("<pre"); at != std::string::npos; at = html.find("<pre", at)) {
        const size_t tagEnd = html.find('>', at);
        const size_t end = html.find("</pre>", tagEnd);
        if (tagEnd == std::string::npos || end == std::string::npos)
            break;
        const std::string tag = html.substr(at, tagEnd - at);
        std::string text = unescapeHtml(html.substr(tagEnd + 1, end - tagEnd - 1));
        // A browser drops the line break right after the start tag.
        if (!text.empty() && text.front() == '\n')
            text.erase(0, 1);
        blocks.push_back({attribute(tag, "class"), attribute(tag, "data-file"), attribute(tag, "data-exit"), text});
        at = end;
    }
    return blocks;
}

// The values of an attribute (href, id, src) on every element of the page that has it.
inline std::vector<std::string> attributeValues(const std::string& html, const std::string& name)
{
    std::vector<std::string> values;
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        const size_t end = html.find('>', at);
        if (end == std::string::npos)
            break;
        const std::string tag = html.substr(at, end - at);
        const bool element = tag.size() > 1 && std::isalpha(static_cast<unsigned char>(tag[1]));
        if (element && tag.find(" " + name + "=\"") != std::string::npos)
            values.push_back(attribute(tag, name));
    }
    return values;
}
