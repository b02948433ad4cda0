#pragma once
// The user interface the simulated application shows: a login form whose fields scripts type into,
// whose button they click, and whose user grid fills after a good login.

#include "amfwriter.h"
#include "simrequest.h"
#include "simtextfield.h"

#include <memory>
#include <string>
#include <vector>

struct SimComponent {
    std::vector<std::string> classes; // its automation class first, then the classes it extends
    std::string name;                 // automationName
    std::string id;
    SimComponent* parent = nullptr;
    std::vector<SimComponent*> children;

    const std::string& className() const { return classes.front(); }
    bool isA(const std::string& className) const;
    // As a script writes it: LoginForm('Login')->FlexButton('Login').
    std::string path() const;
};

// A request's answer: a value, or the text of a refusal.
struct SimOutcome {
    AmfRef value;
    std::string error;
};

// The text of a plain value, as a locator matches it; empty for arrays and objects.
std::string valueText(const AmfRef& value);

// An argument as a value to send back.
AmfRef argValue(const SimArg& arg);

// The description of the form's custom class, as the application brings it when it connects.
extern const char* const loginFormClassXml;

class SimModel {
public:
    // Shows the form at once, or (a loader) nothing until an application is loaded.
    explicit SimModel(bool loaded = true);
    SimModel(const SimModel&) = delete;
    SimModel& operator=(const SimModel&) = delete;

    // Back to the state the application starts in; the address is what a load request named.
    void load(const std::string& appUrl);

    // The component the locator names, or null with the reason.
    SimComponent* resolve(const std::vector<SimLocatorPart>& locator, std::string& error) const;
    // The component at a path of automation names below the top, "Login/userName"; null if none.
    SimComponent* findByNames(const std::string& path) const;

    SimOutcome getProperty(const SimComponent& component, const std::string& name) const;
    SimOutcome callMethod(SimComponent& component, const std::string& method, const std::vector<SimArg>& args);
    // A call into the application's host page: the first parameter names the function.
    SimOutcome externalCall(const std::vector<SimArg>& params) const;
    // A locator object naming the component, as recorded events carry it.
    AmfRef locatorOf(const SimComponent& component) const;

private:
    struct UserRow {
        std::string name;
        std::string role;
    };

    SimComponent* add(SimComponent* parent, std::vector<std::string> classes, const std::string& name,
                      const std::string& id);
    bool matches(const SimComponent& component, const SimLocatorPart& part) const;
    void collect(const SimComponent& scope, const SimLocatorPart& part, std::vector<SimComponent*>& found) const;
    SimOutcome commonProperty(const SimComponent& component, const std::string& name) const;
    SimOutcome loginButtonCall(const std::string& method);
    SimOutcome textInputCall(SimComponent& component, const std::string& method, const std::vector<SimArg>& args);
    SimOutcome listCall(SimComponent& component, const std::string& method, const std::vector<SimArg>& args);
    SimOutcome listProperty(const SimComponent& component, const std::string& name) const;
    SimOutcome gridProperty(const std::string& name) const;
    void submit();
    bool buttonEnabled() const { return !userName.text().empty(); }
    SimTextField& fieldOf(const SimComponent& component);
    const SimTextField& fieldOf(const SimComponent& component) const;
    std::vector<std::string> listItems(const SimComponent& component) const;
    int& selectionOf(const SimComponent& component);
    int selectionOf(const SimComponent& component) const;
    AmfRef rowCells(int row) const;
    AmfRef tabularData(int from, int to) const;

    std::vector<std::unique_ptr<SimComponent>> components;
    SimComponent* top = nullptr;
    SimComponent* form = nullptr;
    SimComponent* userNameInput = nullptr;
    SimComponent* passwordInput = nullptr;
    SimComponent* loginButton = nullptr;
    SimComponent* statusLabel = nullptr;
    SimComponent* usersGrid = nullptr;
    SimComponent* rolesList = nullptr;

    std::string appUrl;
    bool loaded;
    SimTextField userName;
    SimTextField password;
    std::string status;
    std::vector<UserRow> rows;
    int gridSelection = -1;
    int sortColumn = -1;
    bool sortDescending = false;
    int rolesSelection = -1;
    const SimComponent* focus = nullptr;
};
