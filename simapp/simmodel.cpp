/*
 * Builds the fixed tree of components behind the simulated login form and finds components in it.
 * The constructor creates the whole tree once, and load only puts back the state kept beside it,
 * so component pointers stay valid as long as the model lives. A script's locator goes through
 * resolve, which narrows the scope part by part with collect and matches; locatorOf goes the other
 * way, from a component to a locator. resolve refuses until an application is loaded, while
 * findByNames and locatorOf do not check.
 */
#include "simmodel.h"

#include <sstream>

namespace {

const std::vector<std::string> panelClasses = {"FlexPanel", "FlexContainer", "FlexDisplayObject", "FlexObject"};

// The component's own class must come first because className() reads the front entry: LoginForm
// with panelClasses gives LoginForm, FlexPanel, FlexContainer, FlexDisplayObject, FlexObject.
std::vector<std::string> extending(const std::string& className, const std::vector<std::string>& base)
{
    std::vector<std::string> classes{className};
    classes.insert(classes.end(), base.begin(), base.end());
    return classes;
}

} // namespace

const char* const loginFormClassXml = R"(<ClassInfo Name="LoginForm" Extends="FlexPanel">
 <Methods>
  <Method Name="reset" Doc="Empties the fields and the user grid, as when the form was shown."/>
 </Methods>
 <Properties>
  <Property Name="loggedIn"/>
 </Properties>
</ClassInfo>
)";

bool SimComponent::isA(const std::string& className) const
{
    for (const std::string& cls : classes)
        if (cls == className)
            return true;
    return false;
}

std::string SimComponent::path() const
{
    const std::string own = className() + "('" + name + "')";
    // The top is left out: the form's parent has no parent of its own, so the recursion ends at
    // the form. Called on the top itself, this gives just the top's own step.
    return parent && parent->parent ? parent->path() + "->" + own : own;
}

SimModel::SimModel(bool loaded) : loaded(loaded)
{
    const std::vector<std::string> displayObject = {"FlexDisplayObject", "FlexObject"};
    const std::vector<std::string> list = {"FlexList", "FlexContainer", "FlexDisplayObject", "FlexObject"};
    // A parent must be added before its children. Siblings are found in the order they are added,
    // so moving a line changes which component a locator's index picks.
    top = add(nullptr, {"FlexApplication", "FlexContainer", "FlexDisplayObject", "FlexObject"}, "vqsimapp", "app");
    form = add(top, extending("LoginForm", panelClasses), "Login", "loginForm");
    userNameInput = add(form, extending("FlexTextInput", displayObject), "userName", "userName");
    passwordInput = add(form, extending("FlexTextInput", displayObject), "password", "password");
    loginButton = add(form, extending("FlexButton", displayObject), "Login", "loginButton");
    statusLabel = add(form, extending("FlexLabel", displayObject), "status", "status");
    usersGrid = add(form, extending("FlexDataGrid", list), "users", "users");
    rolesList = add(form, list, "roles", "roles");
}

SimComponent* SimModel::add(SimComponent* parent, std::vector<std::string> classes, const std::string& name,
                            const std::string& id)
{
    auto component = std::make_unique<SimComponent>();
    component->classes = std::move(classes);
    component->name = name;
    component->id = id;
    component->parent = parent;
    if (parent)
        parent->children.push_back(component.get());
    // The vector owns the components; parent, children and the members set in the constructor are
    // plain pointers. When the vector grows it moves the unique_ptrs, not the components, so those
    // pointers hold.
    components.push_back(std::move(component));
    return components.back().get();
}

void SimModel::load(const std::string& url)
{
    appUrl = url;
    loaded = true;
    userName = SimTextField();
    password = SimTextField();
    status.clear();
    rows.clear();
    gridSelection = -1;
    sortColumn = -1;
    rolesSelection = -1;
    focus = nullptr;
}

bool SimModel::matches(const SimComponent& component, const SimLocatorPart& part) const
{
    // Every property of the part has to match, so a part without properties matches any component.
    for (const auto& [name, matcher] : part.properties) {
        // The class is compared with the whole list, base classes included, so FlexList also finds
        // the FlexDataGrid.
        if (name == "automationClassName") {
            bool any = false;
            for (const std::string& cls : component.classes)
                any = any || matcher.matches(cls);
            if (!any)
                return false;
            continue;
        }
        const SimOutcome actual = getProperty(component, name);
        // A property the component refuses counts as no match instead of ending the search with an
        // error.
        if (!actual.error.empty() || !matcher.matches(valueText(actual.value)))
            return false;
    }
    return true;
}

// Goes depth first, each component before its descendants, and leaves out scope itself. The plain
// class FlexList, searched from the top, finds users at index 0 and roles at index 1.
void SimModel::collect(const SimComponent& scope, const SimLocatorPart& part, std::vector<SimComponent*>& found) const
{
    for (SimComponent* child : scope.children) {
        if (matches(*child, part))
            found.push_back(child);
        collect(*child, part, found);
    }
}

SimComponent* SimModel::resolve(const std::vector<SimLocatorPart>& locator, std::string& error) const
{
    if (!loaded) {
        error = "No application loaded: the loader waits for the address of one";
        return nullptr;
    }
    if (locator.empty()) {
        error = "Empty locator";
        return nullptr;
    }
    SimComponent* scope = top;
    for (size_t i = 0; i < locator.size(); ++i) {
        std::vector<SimComponent*> found;
        collect(*scope, locator[i], found);
        // Without an index the first match is taken, even when there are several. A negative index
        // becomes a huge unsigned number and so ends in the not found branch.
        const size_t index = static_cast<size_t>(locator[i].index.value_or(0));
        if (index >= found.size()) {
            std::ostringstream text;
            text << "Component not found: locator part " << i + 1 << " (";
            const char* separator = "";
            for (const auto& [name, matcher] : locator[i].properties) {
                text << separator << name << (matcher.pattern ? "=/" : "='") << matcher.text
                     << (matcher.pattern ? "/" : "'");
                separator = ", ";
            }
            if (locator[i].index)
                text << separator << "automationIndex=" << *locator[i].index;
            text << ") matches no component";
            if (scope != top)
                text << " in " << scope->path();
            error = text.str();
            return nullptr;
        }
        scope = found[index];
    }
    return scope;
}

SimComponent* SimModel::findByNames(const std::string& path) const
{
    SimComponent* scope = top;
    std::istringstream names(path);
    std::string name;
    while (std::getline(names, name, '/')) {
        SimComponent* next = nullptr;
        // Looks at direct children only, where collect searches all levels. The loop does not stop
        // at a match, so among children of the same name the last one wins.
        for (SimComponent* child : scope->children)
            if (child->name == name)
                next = child;
        if (!next)
            return nullptr;
        scope = next;
    }
    // An empty path never enters the loop and leaves scope at the top, which is reported as no
    // component.
    return scope == top ? nullptr : scope;
}

AmfRef SimModel::locatorOf(const SimComponent& component) const
{
    std::vector<const SimComponent*> chain;
    // Climbing while inserting in front puts the outermost component first: the button gives
    // LoginForm 'Login', then FlexButton 'Login'. The top itself gives no parts, a locator that
    // resolve refuses as empty.
    for (const SimComponent* step = &component; step && step != top; step = step->parent)
        chain.insert(chain.begin(), step);
    std::vector<AmfRef> parts;
    for (const SimComponent* step : chain)
        parts.push_back(amfRecord("LocatorPart", {{"automationClassName", amfText(step->className())},
                                                  {"automationName", amfText(step->name)}}));
    return amfRecord("Locator", {}, {{"parts", amfDense(std::move(parts))}}, true);
}
