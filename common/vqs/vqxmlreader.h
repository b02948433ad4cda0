#pragma once
// XML read as the toolkit's own reader reads it: the same parser, the same nodes, the same white
// space dropped, but in time linear in the document's size. Unlike the toolkit's reader it keeps a
// text that comes in many pieces in one growing string, where the toolkit copies the whole text again for each line,
// and its nodes are plain values; when asked it hands the root element's children over one at a
// time, so that a large class file is never held as one tree.

#include "vqs/vqxmlnode.h"

#include <wx/xml/xml.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class VqXmlReader {
public:
    enum class Result { read, malformed, tooDeep };

    // When set, each child of the root element (element, text, comment...) goes here as soon as it
    // is complete, instead of staying in the tree.
    std::function<void(VqXmlNode&&)> takeRootChild;
    // Elements nested deeper than this many levels (the root is one) end the reading; 0: no limit.
    int maxDepth = 0;

    // Reads a whole document. An exception thrown by takeRootChild ends the reading and comes out here.
    [[nodiscard]] Result read(std::string_view bytes);

    // The root element, also while its children are being read; null before it begins.
    const VqXmlNode* root() const;
    VqXmlNode* root();

    // The document read: its children are the root element and the comments and processing
    // instructions around it. Its declaration's version ("1.0" when it gives none) and its type.
    VqXmlNode document;
    std::string version;
    wxXmlDoctype doctype;

private:
    struct Parse;

    void startElement(const char* name, const char** attributes);
    void endElement();
    // A piece of a text; start is where it begins in the document when its bytes are the text's, else -1.
    void characters(std::string_view text, long long start);
    void startCdata();
    void endCdata();
    void comment(const char* text);
    void processingInstruction(const char* target, const char* data);
    void declaration(std::string_view text);

    VqXmlNode& add(VqXmlNode::Kind kind);
    // The text node being filled takes no more.
    void endText();
    // Hands over the last child of the open element when it is a complete child of the root.
    void completed();

    // The document and the elements open in it, innermost last. Only the innermost one gains
    // children, so the others stay where they are.
    std::vector<VqXmlNode*> open;
    VqXmlNode* textNode = nullptr;
    bool tooDeep = false;
};
