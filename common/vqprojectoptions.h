#pragma once
// A typed view of a project's options: attributes of the children of its Options element.

#include <wx/string.h>

class VqProject;
class wxXmlNode;

class VqProjectOptions {
public:
    // How the application under test is loaded. The int base makes a value outside the table one that
    // the setter can refuse, not undefined behaviour.
    enum AppLoadType : int {
        altStandalone = 0,   // in a browser, the application itself with the agent compiled in
        altUseLoader = 1,    // in a browser, through the local loader page for the SDK version
        altRemoteLoader = 2, // in a browser, through the remote loader page at loaderURL
        altAir = 3,          // an AIR application
        altExecCommand = 4,  // a stand-alone executable started by a command
    };

    VqProjectOptions(wxXmlNode* element, VqProject* project) : element(element), project(project) {}

    wxString getProperty(const wxString& elementName, const wxString& attribute) const;
    void setProperty(const wxString& elementName, const wxString& attribute, const wxString& value);

    AppLoadType appLoadType() const;
    void appLoadType(AppLoadType value);
    wxString sdkVer() const;
    void sdkVer(const wxString& value);
    wxString loaderURL() const;
    void loaderURL(const wxString& value);
    wxString launchParam() const;
    void launchParam(const wxString& value);
    bool closeBrowser() const;
    void closeBrowser(bool value);
    bool waitForAgent() const;
    void waitForAgent(bool value);
    bool launchBrowser() const;
    void launchBrowser(bool value);
    bool acceptConnectionAlways() const;
    void acceptConnectionAlways(bool value);
    bool allowMultiConnection() const;
    void allowMultiConnection(bool value);

    wxXmlNode* element;
    VqProject* project;
};
