#include "vqxmlutil.h"

#include "omrellib/_utf8.h"

namespace {

// Characters that a document cannot hold although UTF-8 can carry them: the controls other than
// tab and the line ends, and the two non-characters at the end of the first plane.
bool isUnwritable(wxUniChar c)
{
    const auto value = c.GetValue();
    return (value < 0x20 && c != L'\t' && c != L'\n' && c != L'\r') || value == 0xFFFE || value == 0xFFFF;
}

wxString visibleEscape(wxUniChar c)
{
    const auto value = static_cast<unsigned>(c.GetValue());
    return wxString::Format(value <= 0xFF ? wxS("\\x%02x") : wxS("\\u%04x"), value);
}

// What UTF-8 cannot carry at all (half of a surrogate pair, past U+10FFFF) is U+FFFD, as it is
// wherever text becomes bytes; written here too, it stays so whichever converter writes the document.
void appendWritable(wxString& out, wxUniChar c)
{
    if (!Omrel::isScalarValue(static_cast<char32_t>(c.GetValue())))
        out += wxUniChar(0xFFFD);
    else if (isUnwritable(c))
        out += visibleEscape(c);
    else
        out += c;
}

} // namespace

wxString xmlSafeText(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        appendWritable(out, *it);
    return out;
}

wxString encodeXmlStr(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        switch (c.GetValue()) {
        case L'\n': out += wxS("&#10;"); break;
        case L'\r': out += wxS("&#13;"); break;
        case L'"': out += wxS("&quot;"); break;
        case L'&': out += wxS("&amp;"); break;
        case L'<': out += wxS("&lt;"); break;
        case L'>': out += wxS("&gt;"); break;
        default: appendWritable(out, c);
        }
    }
    return out;
}

wxXmlNode* findChild(wxXmlNode* parent, const wxString& name)
{
    if (!parent)
        return nullptr;
    for (wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext())
        if (child->GetName() == name)
            return child;
    return nullptr;
}

wxXmlNode* appendChild(wxXmlNode* parent, wxXmlNode* child)
{
    parent->AddChild(child);
    return child;
}
