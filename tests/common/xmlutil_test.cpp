/*
 * Checks that text comes out fit for an XML report and that child elements are appended and found
 * as expected. One table of inputs and results serves two tests, one for the encoder and one for
 * the variant that leaves markup alone; a third test loads encoded text back through the wxWidgets
 * parser.
 */
#include "vqxmlutil.h"

#include <gtest/gtest.h>
#include <wx/sstream.h>

namespace {

struct EncodeCase {
    const wchar_t* text;
    const wchar_t* expected;
};

// A hex escape takes in every hex digit that follows, so a space or bracket has to end it: without
// the space, "\x01 esc" would be read as \x01e and then "sc".
const EncodeCase encodeCases[] = {
    {L"", L""},
    {L"plain text", L"plain text"},
    {L"a<b & \"c\"", L"a&lt;b &amp; &quot;c&quot;"},
    {L"x>y", L"x&gt;y"},
    {L"\r\n", L"&#13;&#10;"},
    {L"it's\ttabbed", L"it's\ttabbed"},
    {L"bell\x01 esc\x1b nul-free\x1f", L"bell\\x01 esc\\x1b nul-free\\x1f"},
    {L"del\x7f \u00e9\u4e2d", L"del\x7f \u00e9\u4e2d"},
    // Regression: the two non-characters at the end of the first plane made the report unreadable.
    {L"ffff[\uffff\ufffe]end", L"ffff[\\uffff\\ufffe]end"},
    // The other non-characters are allowed.
    {L"\ufdd0\ufffd\U0001fffe\U0010ffff", L"\ufdd0\ufffd\U0001fffe\U0010ffff"},
    // Halves of surrogate pairs and values past U+10FFFF, which UTF-8 cannot carry.
    {L"lone[\xd800\xdfff]past[\x110000]", L"lone[\ufffd\ufffd]past[\ufffd]"},
};

TEST(EncodeXmlStr, ReplacesMarkupLineBreaksAndUnwritableCharacters)
{
    for (const EncodeCase& c : encodeCases)
        EXPECT_EQ(encodeXmlStr(c.text), wxString(c.expected)) << wxString(c.text);
}

// The same characters as an attribute takes them, markup aside.
TEST(XmlSafeText, ReplacesUnwritableCharactersOnly)
{
    for (const EncodeCase& c : encodeCases) {
        const wxString text(c.text);
        // Rows with markup or line breaks are left out because their expected text holds entities:
        // "x>y" is skipped, the bell row is checked.
        if (text.find_first_of(L"<>&\"\r\n") == wxString::npos) {
            EXPECT_EQ(xmlSafeText(text), wxString(c.expected)) << text;
        }
    }
    EXPECT_EQ(xmlSafeText(L"<a & \"b\">\r\n"), wxString(L"<a & \"b\">\r\n"));
}

TEST(EncodeXmlStr, ResultParsesAsAttributeAndKeepsLineBreaks)
{
    // A parser turns a raw line break in an attribute value into a space, so these come back only
    // because they went in as character references.
    const wxString value = L"line1\nline2\r\"q\" <&> \x02 \uffff \xd800";
    const wxString xml = L"<?xml version=\"1.0\"?><a v=\"" + encodeXmlStr(value) + L"\"/>";
    wxXmlDocument doc;
    wxStringInputStream in(xml);
    ASSERT_TRUE(doc.Load(in));
    EXPECT_EQ(doc.GetRoot()->GetAttribute(L"v"), wxString(L"line1\nline2\r\"q\" <&> \\x02 \\uffff \ufffd"));
}

TEST(XmlChildren, FindChildIsExactAndFirst)
{
    wxXmlNode parent(wxXML_ELEMENT_NODE, L"p");
    wxXmlNode* first = appendChild(&parent, new wxXmlNode(wxXML_ELEMENT_NODE, L"Item"));
    appendChild(&parent, new wxXmlNode(wxXML_ELEMENT_NODE, L"Item"));
    wxXmlNode* other = appendChild(&parent, new wxXmlNode(wxXML_ELEMENT_NODE, L"item"));
    EXPECT_EQ(first->GetParent(), &parent);
    EXPECT_EQ(findChild(&parent, L"Item"), first);
    EXPECT_EQ(findChild(&parent, L"item"), other);
    EXPECT_EQ(findChild(&parent, L"ITEM"), nullptr);
    EXPECT_EQ(parent.GetChildren()->GetNext()->GetNext(), other);
}

} // namespace
