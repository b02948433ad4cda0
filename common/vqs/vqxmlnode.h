#pragma once
// A node of an XML document as the toolkit's reader makes it, with its texts in UTF-8 and its
// children held by value: a few allocations for an element where the toolkit's nodes take one for
// each node, name, attribute and value.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VqXmlNode {
    enum class Kind { document, element, text, cdata, comment, instruction };

    explicit VqXmlNode(Kind kind = Kind::element) : kind(kind) {}

    Kind kind;
    // An element's name; an instruction's target.
    std::string name;
    // The text of a text, a CDATA section, a comment or an instruction.
    std::string content;
    // An element's attributes in document order.
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<VqXmlNode> children;

    bool isElement(std::string_view elementName) const { return kind == Kind::element && name == elementName; }

    // The value of the attribute of that name; null when there is none.
    const std::string* attribute(std::string_view attributeName) const
    {
        for (const auto& [key, value] : attributes)
            if (key == attributeName)
                return &value;
        return nullptr;
    }
};
