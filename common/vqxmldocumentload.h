#pragma once
// A document for the toolkit's tree read by the class files' reader: in one pass, in time linear in
// its size, and refused past a depth. The toolkit's own reader feeds its parser a kilobyte at a
// time, which for one long attribute takes minutes, and its tree is freed and written by recursion,
// which a document nested a hundred thousand levels deep turns into a crash.

#include <wx/xml/xml.h>

#include <string_view>

enum class XmlDocumentLoad { loaded, malformed, tooDeep };

// Replaces what document holds; on failure it holds nothing.
XmlDocumentLoad loadXmlDocument(wxXmlDocument& document, std::string_view bytes, int maxDepth);
