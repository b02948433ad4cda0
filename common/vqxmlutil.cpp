#include "vqxmlutil.h"

namespace {

bool isUnwritableControl(wxUniChar c)
{
    return c.GetValue() < 0x20 && c != L'\t' && c != L'\n' && c != L'\r';
}

wxString visibleEscape(wxUniChar c)
{
    return wxString::Format(wxS("\\x%02x"), static_cast<unsigned>(c.GetValue()));
}

} // namespace

wxString xmlSafeText(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        out += isUnwritableControl(*it) ? visibleEscape(*it) : wxString(*it);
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
        default:
            if (isUnwritableControl(c))
                out += visibleEscape(c);
            else
                out += c;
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
