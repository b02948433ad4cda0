#pragma once
// XML text byte for byte as the toolkit's writer makes it for a document in UTF-8 indented one
// space a level. The toolkit's writer converts each small piece through the system's character
// converter on its own, which costs more than all the rest of a merge of a large class cache; the
// nodes here are in UTF-8 already.

#include "vqs/vqxmlnode.h"

#include <string>
#include <string_view>

class wxXmlDoctype;

// The XML declaration of a UTF-8 document of the version, and its document type line when it has one.
void appendXmlDeclaration(std::string& out, std::string_view version, const wxXmlDoctype& doctype);

// The node and what it holds, its first line indented by indent spaces (and deeper lines deeper).
void appendXmlNode(std::string& out, const VqXmlNode& node, int indent);

// An element whose children come one at a time: its start tag at once, each child as it comes, its
// end tag at close.
class XmlElementWriter {
public:
    XmlElementWriter(std::string& out, const VqXmlNode& element, int indent);
    void child(const VqXmlNode& node);
    // An element child already written with appendXmlNode at this element's indent plus one.
    void writtenElement(std::string_view text);
    void close();

private:
    // Ends the start tag before the first child, and puts all but a text on a line of its own.
    void beforeChild(bool text);

    std::string& out;
    std::string name;
    int indent;
    bool hasChildren = false;
    bool lastWasText = false;
};
