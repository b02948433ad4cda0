#pragma once
// Small XML steps shared by the project file, the reports and the update check.

#include <wx/string.h>
#include <wx/xml/xml.h>

// Text fit for an attribute value in double quotes and for element text. Line breaks survive
// as character references; characters that XML 1.0 cannot hold at all are written as a visible
// escape ("\x01", "\uffff") so that the document stays readable, and what UTF-8 cannot carry
// (half of a surrogate pair) as U+FFFD.
wxString encodeXmlStr(const wxString& text);

// The text with each character that XML 1.0 cannot hold (below U+0020 other than tab, line feed
// and carriage return; U+FFFE and U+FFFF) written as a visible escape such as "\x01" or "\uffff",
// and what UTF-8 cannot carry as U+FFFD.
wxString xmlSafeText(const wxString& text);

// The first child of parent whose name is exactly name, whatever the child's kind; null when none.
wxXmlNode* findChild(wxXmlNode* parent, const wxString& name);

// Appends child as the last child of parent and answers child.
wxXmlNode* appendChild(wxXmlNode* parent, wxXmlNode* child);
