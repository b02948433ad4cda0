/*
 * Builds the page of one component class and the index that shows all classes as a tree. For a
 * page, visibleEntries first gathers the class's own and inherited entries, and the section
 * functions then turn these lists into HTML. The gathered entries only point into the class
 * descriptions, so the list of classes must not change while a page is being built. Names, types
 * and descriptions come from data and are escaped wherever they enter the markup.
 */
#include "helpcomponentpage.h"

#include "helphtml.h"

#include "vqs/vqsrti.h"

#include <set>

namespace {

// Links only to a class that is in the list; another name is shown as code, so that the page has
// no link to a component page that the list does not account for.
std::wstring classLink(const std::vector<ComponentClass>& classes, const std::wstring& name)
{
    if (!findComponentClass(classes, name))
        return L"<code>" + htmlEscape(name) + L"</code>";
    return L"<a href=\"" + htmlEscape(name) + L".html\">" + htmlEscape(name) + L"</a>";
}

// A script type links to its class page; a type the engine does not know is shown as written.
std::wstring typeText(const std::wstring& type)
{
    // An empty type means that the description sets no limit. Only the script engine is asked
    // about other types, not the list of component classes, so a component class that the engine
    // does not know appears as code without a link.
    if (type.empty())
        return L"any value";
    if (Omrel::VQS::getVqsRTI()->findClass(type))
        return L"<a href=\"" + htmlEscape(type) + L".html\">" + htmlEscape(type) + L"</a>";
    return L"<code>" + htmlEscape(type) + L"</code>";
}

// An entry of a class's page and the class that has it, the class itself or an ancestor.
template <class Entry>
struct Inherited {
    // Both pointers are borrowed; the owner is kept so that the page can say where an inherited
    // entry comes from.
    const Entry* entry;
    const ComponentClass* owner;
};

// What a class's page lists: its own entries and those it inherits, the nearer class first; a name
// the nearer class has hides the farther one's. Methods and events share their names, properties
// have their own.
struct VisibleEntries {
    std::vector<Inherited<ComponentCall>> events;
    std::vector<Inherited<ComponentCall>> methods;
    std::vector<Inherited<ComponentValue>> properties;
};

VisibleEntries visibleEntries(const std::vector<ComponentClass>& classes, const ComponentClass& cls)
{
    // The class itself goes first and its ancestors follow, which gives the nearer class its
    // precedence. This relies on componentAncestors answering the nearest ancestor first.
    std::vector<const ComponentClass*> chain = {&cls};
    const std::vector<const ComponentClass*> ancestors = componentAncestors(classes, cls);
    chain.insert(chain.end(), ancestors.begin(), ancestors.end());
    VisibleEntries visible;
    // One set serves events and methods because both use the bare name as their id on the page,
    // and an id may occur only once. If a class has a method "open" and its parent an event
    // "open", the method is inserted first and the parent's event is dropped.
    std::set<std::wstring> calls;
    std::set<std::wstring> properties;
    for (const ComponentClass* owner : chain) {
        // Within one class the events are taken before the methods, so a name used for both is
        // listed as an event.
        for (const ComponentCall& event : owner->events)
            if (calls.insert(event.name).second)
                visible.events.push_back({&event, owner});
        for (const ComponentCall& method : owner->methods)
            if (calls.insert(method.name).second)
                visible.methods.push_back({&method, owner});
        for (const ComponentValue& property : owner->properties)
            if (properties.insert(property.name).second)
                visible.properties.push_back({&property, owner});
    }
    return visible;
}

std::wstring fromLine(const std::vector<ComponentClass>& classes, const ComponentClass& cls,
                      const ComponentClass* owner)
{
    // Compares addresses, not names: visibleEntries stored the address of this same cls for the
    // class's own entries, which need no origin line.
    return owner == &cls ? std::wstring() : L"<p class=\"from\">From " + classLink(classes, owner->name) + L"</p>\n";
}

std::wstring callEntry(const std::vector<ComponentClass>& classes, const ComponentClass& cls,
                       const Inherited<ComponentCall>& item)
{
    const ComponentCall& call = *item.entry;
    std::wstring arguments;
    // The separator goes in only once there is text before it, so arguments x and y give "x, y"
    // and a call without arguments shows empty parentheses.
    for (const ComponentValue& argument : call.arguments)
        arguments += (arguments.empty() ? L"" : L", ") + htmlEscape(argument.name);
    std::wstring html = L"<div class=\"entry\" id=\"" + htmlEscape(call.name) + L"\">\n<h3>" + htmlEscape(call.name) +
                        L"</h3>\n<p class=\"call\">Call as <code>component =&gt; " + htmlEscape(call.name) + L"(" +
                        arguments + L")</code></p>\n";
    if (!call.doc.empty())
        html += L"<div class=\"text\">" + htmlEscape(call.doc) + L"</div>\n";
    if (!call.arguments.empty()) {
        html += L"<table class=\"arguments\">\n<tr><th>Argument</th><th>Type</th></tr>\n";
        for (const ComponentValue& argument : call.arguments)
            html += L"<tr><td><code>" + htmlEscape(argument.name) + L"</code></td><td>" + typeText(argument.type) +
                    L"</td></tr>\n";
        html += L"</table>\n";
    }
    return html + fromLine(classes, cls, item.owner) + L"</div>\n";
}

// Writes a section for events or for methods: heading, introduction, a line of links, then the
// entries. The id, title and text go in unescaped, so callers must pass finished markup. An empty
// list gives an empty string and so no heading.
std::wstring callSection(const std::vector<ComponentClass>& classes, const ComponentClass& cls, const wchar_t* id,
                         const wchar_t* title, const wchar_t* text, const std::vector<Inherited<ComponentCall>>& calls)
{
    if (calls.empty())
        return std::wstring();
    // The id is made a wstring first because two character pointers cannot be added.
    std::wstring html = L"<h2 id=\"" + std::wstring(id) + L"\">" + title + L"</h2>\n<p>" + text + L"</p>\n<p class=\"toc\">";
    for (const Inherited<ComponentCall>& call : calls)
        html += L"<a href=\"#" + htmlEscape(call.entry->name) + L"\">" + htmlEscape(call.entry->name) + L"</a> ";
    html += L"</p>\n";
    for (const Inherited<ComponentCall>& call : calls)
        html += callEntry(classes, cls, call);
    return html;
}

// Properties take one table row each instead of an entry of their own. The last column names the
// owner in every row, also for the class's own properties.
std::wstring propertiesSection(const std::vector<ComponentClass>& classes,
                               const std::vector<Inherited<ComponentValue>>& properties)
{
    if (properties.empty())
        return std::wstring();
    std::wstring html = L"<h2 id=\"section-properties\">Properties</h2>\n<p>Read with <code>component =&gt; "
                        L"name</code>; a check of one compares it with <code>verifyEqual</code>.</p>\n"
                        L"<table class=\"properties\">\n<tr><th>Property</th><th>Type</th><th>Class</th></tr>\n";
    // The "property-" prefix keeps these ids apart from those of events and methods, since a
    // property may have the same name as a call.
    for (const Inherited<ComponentValue>& item : properties)
        html += L"<tr id=\"property-" + htmlEscape(item.entry->name) + L"\"><td><code>" + htmlEscape(item.entry->name) +
                L"</code></td><td>" + typeText(item.entry->type) + L"</td><td>" + classLink(classes, item.owner->name) +
                L"</td></tr>\n";
    return html + L"</table>\n";
}

// A class with the classes that extend it below it, in file order, each class once.
std::wstring classTreeItem(const std::vector<ComponentClass>& classes, const ComponentClass& cls,
                           std::set<std::wstring>& listed)
{
    // A child is marked as listed before the recursion enters it. That ends a loop of parents: if
    // A extends B and B extends A, starting from A lists B below it, and B then finds A already
    // taken. Each call scans the whole list, which is what keeps the children in file order.
    std::wstring below;
    for (const ComponentClass& child : classes)
        if (child.parent == cls.name && listed.insert(child.name).second)
            below += classTreeItem(classes, child, listed);
    return L"<li>" + classLink(classes, cls.name) +
           (below.empty() ? std::wstring() : L"\n<ul class=\"tree\">\n" + below + L"</ul>\n") + L"</li>\n";
}

// The classes whose parent is missing at the top; the classes of a loop of parents after them.
std::wstring classTree(const std::vector<ComponentClass>& classes)
{
    std::set<std::wstring> listed;
    std::wstring items;
    // The first pass takes the classes whose parent is not in the list and, through the recursion,
    // everything below them. What remains hangs on a loop and has no natural top, so the second
    // pass starts from whichever such class comes first. With A extending B, B extending A and C
    // extending A, in that order, the first pass finds nothing and the second puts A at the top
    // with B and C below it.
    for (const bool rootsOnly : {true, false})
        for (const ComponentClass& cls : classes)
            if ((!rootsOnly || !findComponentClass(classes, cls.parent)) && listed.insert(cls.name).second)
                items += classTreeItem(classes, cls, listed);
    return L"\n<ul class=\"tree\">\n" + items + L"</ul>\n";
}

} // namespace

std::wstring componentPageBody(const std::vector<ComponentClass>& classes, const ComponentClass& cls)
{
    // Joins the ancestors with an escaped "<" in the order of componentAncestors, so a chain reads
    // as "It extends B < A".
    std::wstring ancestors;
    for (const ComponentClass* ancestor : componentAncestors(classes, cls))
        ancestors += (ancestors.empty() ? L"" : L" &lt; ") + classLink(classes, ancestor->name);
    // A parent that is named but not in the list is still shown, as code without a link; otherwise
    // the page would say that the class extends nothing.
    if (!cls.parent.empty() && !findComponentClass(classes, cls.parent))
        ancestors = classLink(classes, cls.parent);
    std::wstring html = L"<h1>" + htmlEscape(cls.name) + L"</h1>\n<p class=\"facts\">A component class of the "
                        L"application under test (see <a href=\"" + helpComponentsPage + L"\">Component classes</a>). ";
    html += ancestors.empty() ? L"It extends no other class." : L"It extends " + ancestors + L".";
    html += L"</p>\n<p>A script names a component of this class with a <a href=\"../language.html#locators\">locator"
            L"</a>, <code>" + htmlEscape(cls.name) + L"(\"name\")</code>, and acts on it with <code>=&gt;</code>. "
            L"The entries below include those the class inherits.</p>\n";
    // Gathered once for all three sections, because events and methods have to be weighed against
    // each other before either is written.
    const VisibleEntries visible = visibleEntries(classes, cls);
    html += callSection(classes, cls, L"section-events", L"Events",
                        L"What a user does to the component. Recording writes them; a script replays one with "
                        L"<code>component =&gt; event(arguments)</code>.",
                        visible.events);
    html += callSection(classes, cls, L"section-methods", L"Methods",
                        L"Calls that the component answers, with a value or by acting.", visible.methods);
    return html + propertiesSection(classes, visible.properties);
}

// Writes the introduction, the tree and a closing section on classes that an application brings.
// FlexPanel goes through classLink like any other name, so it becomes a link only when the list
// has that class.
std::wstring componentsIndexBody(const std::vector<ComponentClass>& classes)
{
    return L"<h1>Component classes</h1>\n<p>The classes of the components that scripts find in the application under "
           L"test, as the class descriptions that come with Vanquil (<code>flex_classes.xml</code> in its data folder) "
           L"give them: each class with the classes that extend it.</p>" +
           classTree(classes) +
           L"<h2 id=\"section-own-classes\">Classes an application brings</h2>\n<p>An application's agent may bring "
           L"descriptions of classes of its own when it connects. Vanquil keeps them in the class cache, the file "
           L"<code>classinfo/_cachedClassInfo.xml</code> beside the project file, and reads them again whenever the "
           L"project is opened; description files of your own in that <code>classinfo</code> folder are read the same "
           L"way. From then on the editor's completion lists and call tips know these classes, their methods and "
           L"their properties, as they know the classes above, and a script names them in locators like any other: "
           L"<code>vqsimapp</code> brings <code>LoginForm</code>, a " +
           classLink(classes, L"FlexPanel") + L" with the method <code>reset()</code>. These classes have no pages here: their descriptions are the "
           L"application's.</p>\n";
}
