/*
 * Parses the bytes with VqXmlReader into that reader's own nodes, then copies them one by one into
 * wxXmlNode objects for the caller's wxXmlDocument. The target is emptied before parsing starts
 * and filled only after parsing succeeds, so a failure cannot leave its old tree or half of a new
 * one.
 */
#include "vqxmldocumentload.h"

#include "vqs/vqxmlreader.h"

namespace {

wxString wide(const std::string& text)
{
    // This conversion does not validate, so the bytes of every name, value and content must
    // already be valid UTF-8.
    return wxString::FromUTF8Unchecked(text);
}

// The node as the toolkit's reader makes it; the reader's depth bound bounds the recursion.
wxXmlNode* toolkitNode(const VqXmlNode& node)
{
    switch (node.kind) {
    case VqXmlNode::Kind::element: {
        auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, wide(node.name));
        for (const auto& [key, value] : node.attributes)
            element->AddAttribute(wide(key), wide(value));
        for (const VqXmlNode& child : node.children)
            element->AddChild(toolkitNode(child));
        return element;
    }
    case VqXmlNode::Kind::text:
        return new wxXmlNode(wxXML_TEXT_NODE, wxString(), wide(node.content));
    case VqXmlNode::Kind::cdata:
        return new wxXmlNode(wxXML_CDATA_SECTION_NODE, wxString(), wide(node.content));
    case VqXmlNode::Kind::comment:
        return new wxXmlNode(wxXML_COMMENT_NODE, wxString(), wide(node.content));
    case VqXmlNode::Kind::instruction:
        return new wxXmlNode(wxXML_PI_NODE, wide(node.name), wide(node.content));
    case VqXmlNode::Kind::document:
        break;
    }
    // The document kind leaves the switch and is built here, which also gives the function a
    // return on its last path.
    auto* document = new wxXmlNode(wxXML_DOCUMENT_NODE, wxString());
    for (const VqXmlNode& child : node.children)
        document->AddChild(toolkitNode(child));
    return document;
}

} // namespace

XmlDocumentLoad loadXmlDocument(wxXmlDocument& document, std::string_view bytes, int maxDepth)
{
    document.SetDocumentNode(nullptr);
    VqXmlReader reader;
    reader.maxDepth = maxDepth;
    switch (reader.read(bytes)) {
    case VqXmlReader::Result::tooDeep:
        return XmlDocumentLoad::tooDeep;
    case VqXmlReader::Result::malformed:
        return XmlDocumentLoad::malformed;
    case VqXmlReader::Result::read:
        break;
    }
    // Input can read without error and still hold no root element; it counts as malformed before
    // any node is built.
    if (!reader.root())
        return XmlDocumentLoad::malformed;
    // The document takes ownership of the new tree and frees it later.
    document.SetDocumentNode(toolkitNode(reader.document));
    document.SetVersion(wide(reader.version));
    document.SetFileEncoding(wxS("UTF-8"));
    document.SetDoctype(reader.doctype);
    return XmlDocumentLoad::loaded;
}
