/*
 * Reads and writes the project's options directly in the XML, so there is no second copy to keep
 * in step. Every typed accessor goes through getProperty or setProperty with the name of a child
 * element and an attribute. Reading never creates anything; writing adds the child element when
 * needed and marks the project modified only if the stored text changes. Defaults are applied on
 * reading, when the attribute is missing or holds unexpected text.
 */
#include "vqproject.h"

#include "omrellib/_assert.h"

#include "vqxmlutil.h"

namespace {

// One row pairs the stored text with its enum value; a new load type needs a row here to be both
// read and written.
struct LoadTypeText {
    const wxChar* text;
    VqProjectOptions::AppLoadType value;
};

// Searched in this order both ways.
const LoadTypeText loadTypeTexts[] = {
    {wxS("useloader"), VqProjectOptions::altUseLoader},
    {wxS("standalone"), VqProjectOptions::altStandalone},
    {wxS("execcommand"), VqProjectOptions::altExecCommand},
    {wxS("remoteloader"), VqProjectOptions::altRemoteLoader},
    {wxS("air"), VqProjectOptions::altAir},
};

const wxString launchTag = wxS("Launch");
const wxString connectionTag = wxS("Connection");

// Launch switches are on unless written "0"; connection switches are off unless written "1".
bool onUnlessZero(const wxString& text) { return text != wxS("0"); }
// A missing attribute reads as empty text, so a launch switch is then on and a connection switch
// off. The text "true" gives the same: it is neither "0" nor "1".
bool offUnlessOne(const wxString& text) { return text == wxS("1"); }
wxString boolText(bool value) { return value ? wxS("1") : wxS("0"); }

} // namespace

// A missing element, a missing attribute and an empty value all give empty text, so callers cannot
// tell them apart.
wxString VqProjectOptions::getProperty(const wxString& elementName, const wxString& attribute) const
{
    const wxXmlNode* child = findChild(element, elementName);
    return child ? child->GetAttribute(attribute, wxString()) : wxString();
}

void VqProjectOptions::setProperty(const wxString& elementName, const wxString& attribute, const wxString& newValue)
{
    const wxString value = xmlSafeText(newValue);
    wxXmlNode* child = findChild(element, elementName);
    if (!child)
        child = appendChild(element, new wxXmlNode(wxXML_ELEMENT_NODE, elementName));
    wxString current;
    // The comparison uses the escaped text, because that is what is stored. An attribute that is
    // absent is written even when the new value is empty, since GetAttribute fails for it.
    if (child->GetAttribute(attribute, &current) && current == value)
        return;
    child->DeleteAttribute(attribute);
    child->AddAttribute(attribute, value);
    if (project)
        project->modifiedFlag = true;
}

VqProjectOptions::AppLoadType VqProjectOptions::appLoadType() const
{
    const wxString text = getProperty(launchTag, wxS("AppLoadType"));
    for (const LoadTypeText& entry : loadTypeTexts)
        if (text == entry.text)
            return entry.value;
    // Missing or unknown text falls back to altStandalone; the match respects case, so "Air" ends
    // up here as well.
    return altStandalone;
}

void VqProjectOptions::appLoadType(AppLoadType value)
{
    wxString str;
    for (const LoadTypeText& entry : loadTypeTexts) {
        if (entry.value == value) {
            str = entry.text;
            break;
        }
    }
    // Every enumerator has a row in the table, so the text is empty only for a number outside the
    // enum.
    DBG_ASSERT(!str.empty());
    setProperty(launchTag, wxS("AppLoadType"), str);
}

// The text options are passed through unchecked apart from the escaping of control characters, and
// an option never set reads as empty.
wxString VqProjectOptions::sdkVer() const { return getProperty(launchTag, wxS("sdkVer")); }
void VqProjectOptions::sdkVer(const wxString& value) { setProperty(launchTag, wxS("sdkVer"), value); }
wxString VqProjectOptions::loaderURL() const { return getProperty(launchTag, wxS("loaderURL")); }
void VqProjectOptions::loaderURL(const wxString& value) { setProperty(launchTag, wxS("loaderURL"), value); }
wxString VqProjectOptions::launchParam() const { return getProperty(launchTag, wxS("Param")); }
void VqProjectOptions::launchParam(const wxString& value) { setProperty(launchTag, wxS("Param"), value); }

// With no attribute stored this is true, so switching it off takes an explicit "0", which
// boolText(false) writes.
bool VqProjectOptions::closeBrowser() const { return onUnlessZero(getProperty(launchTag, wxS("CloseBrowser"))); }
void VqProjectOptions::closeBrowser(bool value) { setProperty(launchTag, wxS("CloseBrowser"), boolText(value)); }
bool VqProjectOptions::waitForAgent() const { return onUnlessZero(getProperty(launchTag, wxS("WaitForAgent"))); }
void VqProjectOptions::waitForAgent(bool value) { setProperty(launchTag, wxS("WaitForAgent"), boolText(value)); }
bool VqProjectOptions::launchBrowser() const { return onUnlessZero(getProperty(launchTag, wxS("LaunchBrowser"))); }
void VqProjectOptions::launchBrowser(bool value) { setProperty(launchTag, wxS("LaunchBrowser"), boolText(value)); }

// Off until "1" is stored, so a project that says nothing about connections does not accept them
// always.
bool VqProjectOptions::acceptConnectionAlways() const
{
    return offUnlessOne(getProperty(connectionTag, wxS("AcceptAlways")));
}
void VqProjectOptions::acceptConnectionAlways(bool value)
{
    setProperty(connectionTag, wxS("AcceptAlways"), boolText(value));
}
// Also off by default; both connection switches share the Connection element, and setting one
// leaves the other's attribute alone.
bool VqProjectOptions::allowMultiConnection() const
{
    return offUnlessOne(getProperty(connectionTag, wxS("AllowMulti")));
}
void VqProjectOptions::allowMultiConnection(bool value)
{
    setProperty(connectionTag, wxS("AllowMulti"), boolText(value));
}
