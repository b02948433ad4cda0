/*
 * Appends XML markup to a string the caller owns, straight from UTF-8 nodes. appendXmlNode writes
 * an element through an XmlElementWriter, which calls appendXmlNode again for each child, so the
 * stack grows with the nesting depth. An XmlElementWriter used directly follows the same order:
 * construction, children in document order, then one close. Line breaks go in only where they
 * touch no text child.
 */
#include "vqs/vqxmlwriter.h"

#include <wx/xml/xml.h>

namespace {

enum class Escape { text, attribute };

// The toolkit writer's entities: text escapes the markup characters and the carriage return, an
// attribute also its quote and the white space a reader would turn into blanks. The bytes of a
// character outside ASCII are never among them.
const char* entity(char c, Escape escape)
{
    switch (c) {
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '&':
        return "&amp;";
    case '\r':
        return "&#xD;";
    default:
        break;
    }
    if (escape == Escape::text)
        return nullptr;
    switch (c) {
    case '"':
        return "&quot;";
    case '\t':
        return "&#x9;";
    case '\n':
        return "&#xA;";
    default:
        return nullptr;
    }
}

// Copies stretches without special characters in one append; plain marks where the current stretch
// begins. For "a<b", i = 1 appends "a" and then "&lt;" and sets plain to 2, and the append after
// the loop adds "b".
void appendEscaped(std::string& out, std::string_view text, Escape escape)
{
    size_t plain = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (const char* replacement = entity(text[i], escape)) {
            out.append(text, plain, i - plain);
            out += replacement;
            plain = i + 1;
        }
    }
    out.append(text, plain);
}

void newLine(std::string& out, int indent)
{
    out += '\n';
    out.append(static_cast<size_t>(indent), ' ');
}

} // namespace

void appendXmlDeclaration(std::string& out, std::string_view version, const wxXmlDoctype& doctype)
{
    out += "<?xml version=\"";
    out += version;
    out += "\" encoding=\"UTF-8\"?>\n";
    const wxString type = doctype.GetFullString();
    if (!type.empty()) {
        out += "<!DOCTYPE ";
        out += type.utf8_str();
        out += ">\n";
    }
}

void appendXmlNode(std::string& out, const VqXmlNode& node, int indent)
{
    switch (node.kind) {
    case VqXmlNode::Kind::element: {
        XmlElementWriter element(out, node, indent);
        for (const VqXmlNode& child : node.children)
            element.child(child);
        element.close();
        break;
    }
    case VqXmlNode::Kind::text:
        appendEscaped(out, node.content, Escape::text);
        break;
    // Entities mean nothing inside a CDATA section or a comment, so the content of both goes out
    // unescaped.
    case VqXmlNode::Kind::cdata:
        out += "<![CDATA[";
        out += node.content;
        out += "]]>";
        break;
    case VqXmlNode::Kind::comment:
        out += "<!--";
        out += node.content;
        out += "-->";
        break;
    case VqXmlNode::Kind::instruction:
        out += "<?";
        out += node.name;
        out += ' ';
        out += node.content;
        out += "?>";
        break;
    case VqXmlNode::Kind::document:
        for (const VqXmlNode& child : node.children) {
            appendXmlNode(out, child, 0);
            out += '\n';
        }
        break;
    }
}

// The tag stays without its closing bracket, because only the first child or close decides between
// ">" and "/>". The name is copied for the end tag, so the node is not needed after construction,
// but the output string must outlive the writer.
XmlElementWriter::XmlElementWriter(std::string& out, const VqXmlNode& element, int indent)
    : out(out), name(element.name), indent(indent)
{
    out += '<';
    out += name;
    for (const auto& [key, value] : element.attributes) {
        out += ' ';
        out += key;
        out += "=\"";
        appendEscaped(out, value, Escape::attribute);
        out += '"';
    }
}

void XmlElementWriter::child(const VqXmlNode& node)
{
    beforeChild(node.kind == VqXmlNode::Kind::text);
    appendXmlNode(out, node, indent + 1);
}

// The line break and the first line's indent are added here, so text must begin with its tag; its
// deeper lines must already carry their indent.
void XmlElementWriter::writtenElement(std::string_view text)
{
    beforeChild(false);
    out += text;
}

void XmlElementWriter::close()
{
    if (!hasChildren) {
        out += "/>";
        return;
    }
    // A break after a text would become part of it. An element a holding "x" gives <a>x</a>, while
    // one holding an element b puts </a> on its own line.
    if (!lastWasText)
        newLine(out, indent);
    out += "</";
    out += name;
    out += '>';
}

void XmlElementWriter::beforeChild(bool text)
{
    if (!hasChildren)
        out += '>';
    hasChildren = true;
    lastWasText = text;
    if (!text)
        newLine(out, indent + 1);
}
