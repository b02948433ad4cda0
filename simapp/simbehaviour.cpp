// What the form's components answer: their properties, and what their methods and events do.
#include "simmodel.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

const char* const goodUser = "alice";
const char* const goodPassword = "wonderland";
const std::vector<std::string> roleItems = {"admin", "tester", "viewer"};
const std::vector<std::string> columnNames = {"name", "role"};

// An empty error marks success: getProperty tests for it to decide whether to look further.
SimOutcome value(AmfRef result)
{
    return {std::move(result), ""};
}

// The text must not be empty, or the refusal would pass for an answer of null.
SimOutcome refusal(const std::string& text)
{
    return {amfNull(), text};
}

SimOutcome done()
{
    return value(amfNull());
}

// The argument at the position as a whole number, or false.
bool wholeArg(const std::vector<SimArg>& args, size_t position, long& out)
{
    // Only a missing or null argument is refused by its kind. For the others the text is parsed,
    // so a text argument "12" serves as a number too.
    if (position >= args.size() || args[position].kind == SimArg::Kind::null)
        return false;
    const std::string& text = args[position].value;
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    // The whole text must be used up: "12x" is refused, though out has by then been set to 12.
    // Leading blanks and a sign are accepted.
    return !text.empty() && *end == '\0';
}

// The same within the range of a row, a column or a key code.
bool intArg(const std::vector<SimArg>& args, size_t position, int& out)
{
    long number = 0;
    // On refusal out keeps the caller's default. The bounds fit an int with room to spare, so
    // callers can add to the number without overflow.
    if (!wholeArg(args, position, number) || number < -1000000 || number > 1000000)
        return false;
    out = static_cast<int>(number);
    return true;
}

AmfRef textList(const std::vector<std::string>& items)
{
    std::vector<AmfRef> values;
    for (const std::string& item : items)
        values.push_back(amfText(item));
    return amfDense(std::move(values));
}

int siblingIndex(const SimComponent& component)
{
    // A component without a parent counts as the first. The index serves both automationIndex and
    // the vertical position.
    if (!component.parent)
        return 0;
    const auto& siblings = component.parent->children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), &component) - siblings.begin());
}

} // namespace

std::string valueText(const AmfRef& value)
{
    switch (value->kind) {
    case AmfNode::Boolean:
        return value->flag ? "true" : "false";
    case AmfNode::Number:
        return formatNumber(value->number);
    case AmfNode::Text:
        return value->text;
    // Null and the container kinds have no text of their own, so they look the same as an empty
    // Text here.
    default:
        return "";
    }
}

AmfRef argValue(const SimArg& arg)
{
    // Keeps the argument's type, so that echo sends a number back as a number and not as its text.
    switch (arg.kind) {
    case SimArg::Kind::number:
        return amfNumber(arg.number);
    case SimArg::Kind::boolean:
        return amfBool(arg.flag);
    case SimArg::Kind::text:
        return amfText(arg.value);
    case SimArg::Kind::null:
        break;
    }
    return amfNull();
}

// Any component but the password input gets the user name's field, so callers first make sure that
// they hold a text input. The const overload must choose in the same way.
SimTextField& SimModel::fieldOf(const SimComponent& component)
{
    return &component == passwordInput ? password : userName;
}

const SimTextField& SimModel::fieldOf(const SimComponent& component) const
{
    return &component == passwordInput ? password : userName;
}

std::vector<std::string> SimModel::listItems(const SimComponent& component) const
{
    if (&component == rolesList)
        return roleItems;
    // Any component but the roles list gets the user names, in the current order of the rows:
    // index i here is row i of the grid.
    std::vector<std::string> names;
    for (const UserRow& row : rows)
        names.push_back(row.name);
    return names;
}

// Returns a reference so that listCall can change the selection in place. A negative index means
// that nothing is selected.
int& SimModel::selectionOf(const SimComponent& component)
{
    return &component == rolesList ? rolesSelection : gridSelection;
}

int SimModel::selectionOf(const SimComponent& component) const
{
    return &component == rolesList ? rolesSelection : gridSelection;
}

SimOutcome SimModel::getProperty(const SimComponent& component, const std::string& name) const
{
    // The lookups run from the general to the special and the first that answers wins. If all
    // refuse, the caller sees the error of the last one tried.
    SimOutcome outcome = commonProperty(component, name);
    if (!outcome.error.empty() && component.isA("FlexList"))
        outcome = listProperty(component, name);
    // The list lookup refuses selectedItem and dataProvider for any component but the roles list,
    // so the grid's own come from here.
    if (!outcome.error.empty() && &component == usersGrid)
        outcome = gridProperty(name);
    return outcome;
}

SimOutcome SimModel::commonProperty(const SimComponent& component, const std::string& name) const
{
    // Only the login button can be disabled; every other component reports itself enabled.
    const bool enabled = &component != loginButton || buttonEnabled();
    if (name == "automationName")
        return value(amfText(component.name));
    if (name == "automationClassName" || name == "className")
        return value(amfText(component.className()));
    if (name == "id")
        return value(amfText(component.id));
    if (name == "automationIndex")
        return value(amfText("index:" + std::to_string(siblingIndex(component))));
    if (name == "enabled")
        return value(amfBool(enabled));
    if (name == "visible")
        return value(amfBool(true));
    // One component under another, each a row of the form.
    if (name == "x" || name == "width")
        return value(amfNumber(name == "x" ? 10 : 200));
    // Rows are 30 apart and 24 high: the third sibling, index 2, has y = 10 + 30 * 2 = 70, and 6
    // stay free below it.
    if (name == "y" || name == "height")
        return value(amfNumber(name == "y" ? 10 + 30 * siblingIndex(component) : 24));
    if (name == "toolTip")
        return value(amfNull());
    if (&component == form) {
        if (name == "title")
            return value(amfText("Login"));
        if (name == "status")
            return value(amfText(status));
        // No flag is kept for this: submit fills the rows on a good login and empties them on a
        // bad one.
        if (name == "loggedIn")
            return value(amfBool(!rows.empty()));
    }
    if (component.isA("FlexContainer") && name == "numChildren")
        return value(amfNumber(static_cast<double>(component.children.size())));
    // Everything fits: nothing is ever scrolled.
    if (component.isA("FlexContainer") && (name == "horizontalScrollPosition" || name == "verticalScrollPosition"))
        return value(amfNumber(0));
    if (&component == loginButton) {
        if (name == "label")
            return value(amfText("Login"));
        // Three properties share one answer: emphasized is true, selected and toggle are false.
        if (name == "selected" || name == "toggle" || name == "emphasized")
            return value(amfBool(name == "emphasized"));
    }
    if (&component == statusLabel && (name == "text" || name == "htmlText"))
        return value(amfText(status));
    if (&component == statusLabel && name == "truncateToFit")
        return value(amfBool(false));
    if (component.isA("FlexTextInput")) {
        const SimTextField& field = fieldOf(component);
        if (name == "text")
            return value(amfText(field.text()));
        if (name == "editable")
            return value(amfBool(true));
        if (name == "displayAsPassword")
            return value(amfBool(&component == passwordInput));
        // In Flex a maxChars of 0 means no limit.
        if (name == "maxChars")
            return value(amfNumber(0));
        if (name == "selectionBeginIndex")
            return value(amfNumber(static_cast<double>(field.selectionBegin())));
        if (name == "selectionEndIndex")
            return value(amfNumber(static_cast<double>(field.selectionEnd())));
    }
    return refusal("Property '" + name + "' not found on " + component.className() + " '" + component.name + "'");
}

SimOutcome SimModel::listProperty(const SimComponent& component, const std::string& name) const
{
    const std::vector<std::string> items = listItems(component);
    const int selected = selectionOf(component);
    if (name == "selectedIndex")
        return value(amfNumber(selected));
    // Only one item can be selected, so the list holds either nothing or that one index.
    if (name == "selectedIndices")
        return value(amfDense(selected < 0 ? std::vector<AmfRef>() : std::vector<AmfRef>{amfNumber(selected)}));
    if (name == "rowCount")
        return value(amfNumber(static_cast<double>(items.size())));
    if (name == "allowMultipleSelection")
        return value(amfBool(false));
    // The grid has these two properties as well, but with records in place of texts, so it is
    // refused here and answered by gridProperty.
    if (&component == rolesList) {
        if (name == "selectedItem")
            return value(selected < 0 ? amfNull() : amfText(items[static_cast<size_t>(selected)]));
        // A list's items come wrapped in a collection, as the application's data binding holds them.
        if (name == "dataProvider") {
            std::vector<AmfRef> values;
            for (const std::string& item : items)
                values.push_back(amfText(item));
            return value(amfCollection(std::move(values)));
        }
    }
    return refusal("Property '" + name + "' not found on " + component.className() + " '" + component.name + "'");
}

// The row is not checked here, so callers must keep it within the rows. The cells follow the order
// of columnNames.
AmfRef SimModel::rowCells(int row) const
{
    const UserRow& user = rows[static_cast<size_t>(row)];
    return amfDense({amfText(user.name), amfText(user.role)});
}

AmfRef SimModel::tabularData(int from, int to) const
{
    std::vector<AmfRef> cells;
    // Both ends are included. A from one past to, such as 0 and -1 when there are no rows, gives
    // an empty list.
    for (int row = from; row <= to; ++row)
        cells.push_back(rowCells(row));
    return amfDense(std::move(cells));
}

SimOutcome SimModel::gridProperty(const std::string& name) const
{
    // Each row's record is one node: the rows and the selected item share it, so a reply that holds
    // both names it the second time by reference.
    std::vector<AmfRef> records;
    // Built afresh at each call, so the records follow the current order of the rows and
    // gridSelection can index them directly.
    for (const UserRow& row : rows)
        records.push_back(amfProxy(amfRecord("UserRow", {{"name", amfText(row.name)}, {"role", amfText(row.role)}})));
    if (name == "dataProvider")
        return value(amfCollection(records));
    if (name == "selectedItem")
        return value(gridSelection < 0 ? amfNull() : records[static_cast<size_t>(gridSelection)]);
    if (name == "columnCount")
        return value(amfNumber(static_cast<double>(columnNames.size())));
    if (name == "columnNames")
        return value(textList(columnNames));
    if (name == "sortableColumns" || name == "editable")
        return value(amfBool(name == "sortableColumns"));
    if (name == "automationTabularData") {
        // Without rows this is -1, so the loop does not run and lastVisibleRow goes out as -1
        // beside a numRows of 0.
        const int last = static_cast<int>(rows.size()) - 1;
        std::vector<AmfRef> cells;
        for (int row = 0; row <= last; ++row)
            cells.push_back(rowCells(row));
        // The selected row is the same node as in cells, not a copy. As values comes before
        // selectedRow in the record, the writer sends the row there in full and here as a
        // reference.
        const AmfRef selectedRow = gridSelection < 0 ? amfNull() : cells[static_cast<size_t>(gridSelection)];
        return value(amfRecord("AutomationTabularData",
                               {{"columnNames", textList(columnNames)},
                                {"firstVisibleRow", amfNumber(0)},
                                {"lastVisibleRow", amfNumber(last)},
                                {"numRows", amfNumber(static_cast<double>(rows.size()))},
                                {"values", amfDense(cells)},
                                {"selectedRow", selectedRow}}));
    }
    return refusal("Property '" + name + "' not found on FlexDataGrid 'users'");
}

void SimModel::submit()
{
    // The rows are replaced or emptied below, so an old index could name another user or lie past
    // the end. It is cleared whichever way the login goes.
    gridSelection = -1;
    // With no column sorted, the next header click sorts upwards whatever sortDescending was left
    // at, so that flag needs no reset.
    sortColumn = -1;
    if (userName.text() == goodUser && password.text() == goodPassword) {
        status = "Welcome, " + userName.text();
        rows = {{"alice", "admin"}, {"bob", "tester"}, {"carol", "viewer"}};
    } else {
        status = "Invalid user name or password";
        // A failed attempt also ends an earlier login: the grid empties and loggedIn turns false.
        rows.clear();
    }
}

SimOutcome SimModel::callMethod(SimComponent& component, const std::string& method, const std::vector<SimArg>& args)
{
    const std::string name = component.className() + " '" + component.name + "'";
    // The button comes before the shared methods, because when disabled it must refuse even
    // setFocus and the mouse moves that other components accept.
    if (&component == loginButton)
        return loginButtonCall(method);
    if (method == "setFocus") {
        focus = &component;
        return done();
    }
    // Accepted without effect. Only containers know scroll; on anything else the name goes on to
    // the checks below.
    if (method == "mouseMove" || method == "mouseOver" || (method == "scroll" && component.isA("FlexContainer")))
        return done();
    if (method == "getTabularData" && &component == usersGrid) {
        int from = 0;
        int to = static_cast<int>(rows.size()) - 1;
        // Either no arguments, for the whole table, or both: a first row alone is refused.
        if (!args.empty() && (!intArg(args, 0, from) || !intArg(args, 1, to)))
            return refusal("getTabularData() needs a first and a last row number");
        // With three rows, 0 to 2 passes and so does the empty range 3 to 2, while 0 to 3 and 2 to
        // 0 are refused. Allowing from to be to + 1 lets the default range through when there are
        // no rows.
        if (from < 0 || to >= static_cast<int>(rows.size()) || from > to + 1)
            return refusal("getTabularData(" + std::to_string(from) + "," + std::to_string(to) +
                           ") is outside the rows 0 to " + std::to_string(static_cast<int>(rows.size()) - 1));
        return value(tabularData(from, to));
    }
    if (&component == form && method == "reset") {
        load(appUrl);
        return done();
    }
    // Text inputs and lists go to their own methods before the general click below, because a
    // click on a text input also moves the focus.
    if (component.isA("FlexTextInput"))
        return textInputCall(component, method, args);
    if (component.isA("FlexList"))
        return listCall(component, method, args);
    if (method == "click" || method == "doubleClick")
        return done();
    return refusal("Method '" + method + "' not found on " + name);
}

// A method the button does not have is named as such, whether or not the button is enabled.
SimOutcome SimModel::loginButtonCall(const std::string& method)
{
    // Each name listed here must be handled below or be meant to do nothing, as mouseMove and
    // mouseOver are: a listed name is answered as done.
    static const std::set<std::string> methods = {"setFocus", "mouseMove", "mouseOver", "click", "doubleClick", "type"};
    const std::string name = loginButton->className() + " '" + loginButton->name + "'";
    if (!methods.contains(method))
        return refusal("Method '" + method + "' not found on " + name);
    // Asked before the method runs, so a disabled button neither takes the focus nor submits.
    if (!buttonEnabled())
        return refusal("Component " + name + " is disabled");
    // The arguments do not reach this method, so type submits whatever the key.
    if (method == "setFocus")
        focus = loginButton;
    else if (method == "click" || method == "doubleClick" || method == "type")
        submit();
    return done();
}

SimOutcome SimModel::textInputCall(SimComponent& component, const std::string& method, const std::vector<SimArg>& args)
{
    SimTextField& field = fieldOf(component);
    if (method == "input" || method == "setText") {
        // An empty text is accepted; only a missing or null one is refused.
        if (args.empty() || args[0].kind == SimArg::Kind::null)
            return refusal(method + "() needs the text to type");
        if (method == "input")
            field.input(args[0].value);
        else
            field.setText(args[0].value);
        focus = &component;
        return done();
    }
    // A key goes where input's text goes: in place of the selection.
    if (method == "type") {
        int key = 0;
        if (!intArg(args, 0, key))
            return refusal("type() needs a key code");
        // Printable ASCII codes type their own character: 65 gives "A". Code 13 submits only from
        // the password input while the button is enabled. Any other code is answered as done and
        // changes nothing, and type never moves the focus.
        if (key == 8)
            field.backspace();
        else if (key == 13 && &component == passwordInput && buttonEnabled())
            submit();
        else if (key >= 32 && key < 127)
            field.input(std::string(1, static_cast<char>(key)));
        return done();
    }
    if (method == "select") {
        long begin = 0;
        long end = 0;
        // The indexes go to the field as given, without the bounds of intArg and even when
        // negative or in reverse order.
        if (!wholeArg(args, 0, begin) || !wholeArg(args, 1, end))
            return refusal("select() needs a begin and an end index");
        field.select(begin, end);
        return done();
    }
    if (method == "click" || method == "doubleClick") {
        focus = &component;
        return done();
    }
    return refusal("Method '" + method + "' not found on " + component.className() + " '" + component.name + "'");
}

SimOutcome SimModel::listCall(SimComponent& component, const std::string& method, const std::vector<SimArg>& args)
{
    const std::vector<std::string> items = listItems(component);
    // A reference into the model: assigning to it below is what changes the selection.
    int& selected = selectionOf(component);
    // As one item at most is selected, multiSelect replaces the selection just as select does.
    if (method == "select" || method == "multiSelect" || method == "deselect") {
        if (args.empty())
            return refusal(method + "() needs the text of an item");
        for (size_t i = 0; i < items.size(); ++i) {
            // The first item with exactly this text is taken, so a later one with the same text
            // cannot be reached by select.
            if (items[i] != args[0].value)
                continue;
            if (method != "deselect")
                selected = static_cast<int>(i);
            else if (selected == static_cast<int>(i))
                selected = -1;
            return done();
        }
        return refusal("No item '" + args[0].value + "' in " + component.className() + " '" + component.name + "'");
    }
    if (method == "getItemAt" || method == "getCellText") {
        int row = 0;
        int column = 0;
        const bool cell = method == "getCellText";
        // Only the grid has cells, so getCellText on another list is refused here. For getItemAt
        // the column stays 0, which passes the check below and makes the grid answer with the
        // user's name.
        if (!intArg(args, 0, row) || (cell && (&component != usersGrid || !intArg(args, 1, column))))
            return refusal(method + "() needs " + (cell ? "a row and a column number" : "a row number"));
        // For the grid, items was built from the rows in this same call, so its size bounds both.
        if (row < 0 || row >= static_cast<int>(items.size()) || column < 0 ||
            column >= static_cast<int>(columnNames.size()))
            return refusal(method + "(): no such row or column");
        if (&component == rolesList)
            return value(amfText(items[static_cast<size_t>(row)]));
        const UserRow& user = rows[static_cast<size_t>(row)];
        return value(amfText(column == 0 ? user.name : user.role));
    }
    if (method == "headerClick" && &component == usersGrid) {
        int column = 0;
        if (!intArg(args, 0, column) || column < 0 || column >= static_cast<int>(columnNames.size()))
            return refusal("headerClick() needs a column number from 0 to 1");
        // A second click on the same header turns the order round.
        sortDescending = sortColumn == column && !sortDescending;
        // Set only now, because the line above compares the new column with the one sorted before.
        sortColumn = column;
        // Stable, so rows with equal values keep their order: sorting by name and then by role
        // leaves the names in order within each role.
        std::stable_sort(rows.begin(), rows.end(), [this, column](const UserRow& a, const UserRow& b) {
            const std::string& left = column == 0 ? a.name : a.role;
            const std::string& right = column == 0 ? b.name : b.role;
            // Downwards swaps the sides rather than negating the result, since a comparison that
            // answers true for equal values breaks the rules of the sort.
            return sortDescending ? right < left : left < right;
        });
        return done();
    }
    // Agrees with the editable property, which gridProperty answers with false. The method is
    // known, so the refusal gives this reason and not a missing method.
    if (method == "itemEdit" && &component == usersGrid)
        return refusal("FlexDataGrid 'users' is not editable");
    if (method == "click" || method == "doubleClick")
        return done();
    return refusal("Method '" + method + "' not found on " + component.className() + " '" + component.name + "'");
}

SimOutcome SimModel::externalCall(const std::vector<SimArg>& params) const
{
    // The first parameter names the function and the rest are its arguments. Without parameters
    // the name is empty and ends in the refusal below.
    const std::string name = params.empty() ? "" : params[0].value;
    if (name == "getTitle")
        return value(amfText("vqsimapp login"));
    if (name == "getAppURL")
        return value(amfText(appUrl));
    if (name == "getUserCount")
        return value(amfNumber(static_cast<double>(rows.size())));
    if (name == "echo") {
        // With nothing to echo the answer is null, not an error.
        if (params.size() < 2)
            return value(amfNull());
        return value(argValue(params[1]));
    }
    return refusal("External function '" + name + "' not found");
}
