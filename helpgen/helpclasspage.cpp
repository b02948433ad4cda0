/*
 * Assembles the body of one script class's page from its registered type information and the
 * hand-written notes. classPageBody sets the order: heading, facts line, description, note,
 * constructor, methods and, for the global class alone, the tables of properties. Methods and the
 * constructor share entry(), whose ids are the targets of the links above the methods. Parts with
 * nothing to show are left out together with their headings, except the groups of constants.
 */
#include "helpclasspage.h"

#include "helphtml.h"
#include "helpnotes.h"
#include "vqhelpbook.h"

#include "vqs/vqsglobal.h"
#include "vqs/vqsrti.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

using namespace Omrel::VQS;

namespace {

// Registered texts are HTML help texts and go in as they are; notes are HTML too.
std::wstring entry(const std::wstring& className, const VqsMethod& method, const std::wstring& heading)
{
    // The id is the method's name even when the heading differs, as it does for a constructor,
    // whose heading is "new" and the class name.
    std::wstring html = L"<div class=\"entry\" id=\"" + method.name + L"\">\n<h3>" + heading + L"</h3>\n";
    html += L"<p class=\"signature\"><code>" + method.signature + L"</code></p>\n";
    const HelpNote* note = findHelpNote(className, method.name);
    // The call form is plain text and is escaped, unlike the note's text below, which is markup.
    if (note && !note->call.empty())
        html += L"<p class=\"call\">Call as <code>" + htmlEscape(note->call) + L"</code></p>\n";
    if (!method.description.empty())
        html += L"<div class=\"text\">" + method.description + L"</div>\n";
    if (note)
        html += L"<div class=\"note\">" + note->text + L"</div>\n";
    return html + L"</div>\n";
}

std::wstring factsLine(VqsClassRTI& cls)
{
    std::wstring html = L"<p class=\"facts\"><code>typeof</code> gives <code>\"" + htmlEscape(cls.typeName) +
                        L"\"</code>. ";
    // The order matters: an unregistered class is ruled out first, whatever constructor it has.
    // The second test, joined to the first, is the condition under which classPageBody writes a
    // Constructor section, so the sentence and the section agree; change both together.
    if (!helpClassRegistered(cls))
        html += L"Scripts meet these values but cannot name " + cls.name() + L" after <code>new</code>.";
    else if (cls.constructorFunc && helpConstructor(cls))
        html += L"Scripts make new values with <code>new " + cls.name() + L"(...)</code>.";
    else
        html += L"Scripts use the one object that every script is given; <code>new</code> cannot make another.";
    return html + L"</p>\n";
}

std::wstring methodsSection(VqsClassRTI& cls)
{
    const std::vector<const VqsMethod*> methods = helpMethods(cls);
    if (methods.empty())
        return std::wstring();
    // The global class is recognised by the address of its one object, not by its name.
    const bool global = &cls == &vqsGlobalClass;
    std::wstring html = global ? L"<h2 id=\"section-functions\">Functions</h2>\n"
                               : L"<h2 id=\"section-methods\">Methods</h2>\n";
    html += L"<p class=\"toc\">";
    for (const VqsMethod* method : methods)
        html += L"<a href=\"#" + method->name + L"\">" + method->name + L"</a> ";
    html += L"</p>\n";
    for (const VqsMethod* method : methods)
        html += entry(cls.name(), *method, method->name);
    return html;
}

// Compares values as numbers, so 9 comes before 10, which text order would reverse. Text that does
// not start with a number counts as 0, and equal values are ordered by name.
bool byValueThenName(const HelpGlobalProperty& a, const HelpGlobalProperty& b)
{
    const double x = std::wcstod(a.value.c_str(), nullptr);
    const double y = std::wcstod(b.value.c_str(), nullptr);
    return x != y ? x < y : a.name < b.name;
}

std::wstring propertyRow(const HelpGlobalProperty& property)
{
    std::wstring value = L"<code>" + htmlEscape(property.value) + L"</code>";
    // An object of a particular class is shown as a link to that class's page in place of its
    // value; a plain Object keeps the value text.
    if (!property.className.empty() && property.className != L"Object")
        value = L"a <a href=\"" + property.className + L".html\">" + property.className + L"</a> object";
    std::wstring html = L"<tr id=\"" + property.name + L"\"><td><code>" + property.name + L"</code></td><td>" + value +
                        L"</td>";
    if (const HelpNote* note = findHelpNote(vqsGlobalClass.name(), property.name))
        html += L"<td>" + note->text + L"</td>";
    return html + L"</tr>\n";
}

// Puts each property in one table: that of its constant group, sorted by value, or the last one,
// which keeps the order in which helpGlobalProperties gave them.
std::wstring propertiesSection()
{
    const std::vector<HelpGlobalProperty> properties = helpGlobalProperties();
    std::wstring html = L"<h2 id=\"section-properties\">Properties</h2>\n<p>Every script starts with these global "
                        L"variables. A script may change them; the next script gets them back as they are here.</p>\n";
    for (const HelpConstantGroup& group : helpConstantGroups()) {
        std::vector<HelpGlobalProperty> rows;
        // Comparing group addresses works because both functions use the same static table.
        std::copy_if(properties.begin(), properties.end(), std::back_inserter(rows),
                     [&](const HelpGlobalProperty& p) { return findHelpConstantGroup(p.name) == &group; });
        std::sort(rows.begin(), rows.end(), byValueThenName);
        html += L"<h3 id=\"group-" + group.prefix + L"\">" + group.title + L"</h3>\n<p>" + group.text +
                L"</p>\n<table class=\"constants\">\n";
        for (const HelpGlobalProperty& row : rows)
            html += propertyRow(row);
        html += L"</table>\n";
    }
    html += L"<h3 id=\"group-other\">Other properties</h3>\n<table class=\"constants\">\n";
    for (const HelpGlobalProperty& property : properties)
        if (!findHelpConstantGroup(property.name))
            html += propertyRow(property);
    return html + L"</table>\n";
}

} // namespace

std::wstring classPageBody(VqsClassRTI& cls)
{
    std::wstring html = L"<h1>" + cls.name() + L"</h1>\n" + factsLine(cls);
    if (!cls.description.empty())
        html += L"<div class=\"text\">" + cls.description + L"</div>\n";
    if (const HelpClassNote* note = findHelpClassNote(cls.name()))
        html += L"<div class=\"note\">" + note->text + L"</div>\n";
    // This may be null, so it is tested before entry() dereferences it.
    const VqsMethod* constructor = helpConstructor(cls);
    if (constructor && cls.constructorFunc && helpClassRegistered(cls))
        html += L"<h2 id=\"section-constructor\">Constructor</h2>\n" +
                entry(cls.name(), *constructor, L"new " + cls.name());
    html += methodsSection(cls);
    if (&cls == &vqsGlobalClass)
        html += propertiesSection();
    return html;
}
