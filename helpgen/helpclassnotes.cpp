/*
 * Holds two fixed tables of help text, one keyed by class name and one by constant prefix, and
 * looks entries up in them. Each table is built on the first call and then kept until the program
 * ends, so the pointers that the lookups return stay valid and may be compared by address. The
 * texts are HTML that the class pages insert unescaped: a literal angle bracket or ampersand has
 * to be written as an entity here.
 */
#include "helpnotes.h"

#include <algorithm>

namespace {

// Builds the shared note of the error classes. The argument completes the sentence begun by
// "Thrown by built-in functions", so it starts in lower case and has no full stop: "for text they
// cannot read" gives "Thrown by built-in functions for text they cannot read." The result has no
// paragraph tags of its own, unlike the notes written out in the table.
std::wstring errorClass(const std::wstring& thrownFor)
{
    return L"Thrown by built-in functions " + thrownFor +
           L". Scripts meet these objects in a <a href=\"../language.html#errors\">catch</a> clause: "
           L"<code>e.name</code> is the class name and <code>e.message</code> the text. Scripts cannot make them "
           L"with <code>new</code>; a script throws any value of its own instead.";
}

} // namespace

// Notes by exact class name. The names are distinct, so their order does not affect a lookup, and
// a class without an entry simply gets no note on its page.
const std::vector<HelpClassNote>& helpClassNotes()
{
    // Links to the guide pages climb one folder with "../", while links to other classes, such as
    // FileStream.html, name a page in the same folder. Some notes state facts about what is
    // registered, such as the number of Math methods, and have to be kept in step with it by hand.
    static const std::vector<HelpClassNote> notes{
        {L"Array",
         L"<p>An array's elements are its properties named by their index, from 0; the property "
         L"<code>length</code> is one more than the highest index. Write <code>[1, 2, 3]</code> for a new "
         L"array.</p>"},
        {L"AssertError", errorClass(L"when an <code>assert</code> or <code>assertEqual</code> fails")},
        {L"Boolean",
         L"<p>Booleans are plain values, not objects: <code>new Boolean(x)</code> gives <code>true</code> or "
         L"<code>false</code>. A condition counts 0, <code>NaN</code>, <code>null</code>, <code>false</code> and "
         L"the empty string as false.</p>"},
        {L"CSVStream",
         L"<p>A CSVStream reads and writes records through an open <a href=\"FileStream.html\">FileStream</a>. "
         L"Records end with a line feed unless <code>setLineEnding</code> says otherwise: a file with CR LF line "
         L"ends needs <code>setLineEnding(\"\\r\\n\")</code>. <a href=\"../files.html#csv\">Files and CSV</a> "
         L"shows both.</p>"},
        {L"Date",
         L"<p>Months count from 0 for January to 11 for December. A date's time value is the number of "
         L"milliseconds since midnight, 1 January 1970, UTC. Two Date objects are never <code>==</code>, even for "
         L"the same time: compare their <code>getTime()</code> values.</p>"},
        {L"Error", errorClass(L"that fail, when no more particular class applies")},
        {L"FileStream",
         L"<p>A relative file name is taken from the working folder of the program. "
         L"<a href=\"../files.html\">Files and CSV</a> shows reading and writing.</p>"},
        {L"Function",
         L"<p>Scripts make functions with the <a href=\"../language.html#functions\">function</a> keyword, as "
         L"declarations or as function expressions, and call them with <code>f(arguments)</code>.</p>"},
        {L"Global",
         L"<p>Call the functions below by their name alone: <code>trace(\"hi\")</code>, "
         L"<code>verifyEqual(total, 4)</code>. The properties are the global variables that every script starts "
         L"with. <a href=\"../language.html#checks\">Checks</a> compares the verification functions.</p>"},
        {L"Locator",
         L"<p><a href=\"../language.html#locators\">Locators</a> tells how to build locators and act on "
         L"components.</p>"},
        {L"Math",
         L"<p>Scripts use the one Math object by its name: <code>Math.round(2.5)</code>. It has these four "
         L"methods only; <code>abs</code>, <code>min</code>, <code>max</code>, <code>sqrt</code> and the like do "
         L"not exist.</p>"},
        {L"Number",
         L"<p>Numbers are plain values, not objects: <code>new Number(\"5\")</code> gives the number 5. Call a "
         L"method on a variable or on a literal in parentheses: <code>x.toFixed(2)</code>, "
         L"<code>(255).toString(16)</code>.</p>"},
        {L"RangeError",
         errorClass(L"for a number outside the range they accept, such as <code>setErrorMode</code> with an "
                    L"unknown operation")},
        {L"ReferenceError", errorClass(L"for a reference to something that does not exist")},
        {L"String",
         L"<p>The property <code>length</code> counts the characters of a string; <code>+</code> joins strings. "
         L"<a href=\"../language.html#strings\">Strings and escapes</a> tells how to write them.</p>"},
        {L"SyntaxError", errorClass(L"for text they cannot read")},
        {L"TypeError",
         errorClass(L"for a value of the wrong kind, such as <code>FileStream.open</code> with an unknown "
                    L"mode")},
        {L"UIDUtil", L"<p>Scripts use the one UIDUtil object by its name: <code>UIDUtil.createUID()</code>.</p>"},
    };
    return notes;
}

// The global page shows its tables of constants in this order. No prefix here is the start of
// another, so a constant fits at most one group; a new prefix such as "K" would compete with
// "KEY_" and "KM_", and the earlier entry would win.
const std::vector<HelpConstantGroup>& helpConstantGroups()
{
    // Links such as "#setErrorMode" have no page name, so they work only on the page that also
    // lists the global functions. The prefix serves as part of the heading's id too, as in
    // "group-KEY_".
    static const std::vector<HelpConstantGroup> groups{
        {L"OP_", L"Error-mode operations",
         L"The first argument of <a href=\"#setErrorMode\">setErrorMode</a>: actions on components (and remote "
         L"calls), property reads, and <code>waitfor</code> timeouts."},
        {L"EM_", L"Error modes",
         L"The second argument of <a href=\"#setErrorMode\">setErrorMode</a>: a failure is counted as an error "
         L"of the script, which goes on (<code>EM_NOTHROW</code>, the mode at the start of a run), or it is "
         L"thrown as an Error that the script may catch (<code>EM_THROW_EXCEPTION</code>)."},
        {L"KEY_", L"Key codes", L"Codes of keys, for the key actions of components."},
        {L"KM_", L"Key modifiers",
         L"The modifier keys held during a key or mouse action; add them to combine them."},
        {L"EVT_", L"Event kinds", L"Mouse or keyboard, for the actions that take an event kind."},
        {L"SCROLL_", L"Scrolling",
         L"The details and directions of scroll actions, and the steps of a date chooser's scrolling."},
        {L"PROCESS_", L"Process flags",
         L"<code>PROCESS_REDIRECT_CONSOLE</code> makes <a href=\"Process.html\">new Process</a> connect the "
         L"process's standard input and output to the script."},
        {L"BR_", L"Browser options",
         L"The options of <a href=\"#openBrowser\">openBrowser</a>: one load type added to one browser."},
    };
    return groups;
}

// The match is exact and case-sensitive. The result points into the static table, so the caller
// does not own it; null means that the class has no note.
const HelpClassNote* findHelpClassNote(const std::wstring& className)
{
    const auto& notes = helpClassNotes();
    const auto found = std::find_if(notes.begin(), notes.end(),
                                    [&](const HelpClassNote& note) { return className == note.className; });
    return found == notes.end() ? nullptr : &*found;
}

// Answers the first group whose prefix starts the constant's name, or null, which the global page
// takes as the sign to list the property under its other properties.
const HelpConstantGroup* findHelpConstantGroup(const std::wstring& constant)
{
    const auto& groups = helpConstantGroups();
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const HelpConstantGroup& group) {
        // Comparing from position 0 cannot throw, even for an empty name. A name shorter than the
        // prefix compares unequal, so "KM" is in no group, while "KM_X" fails against "KEY_" and
        // then matches "KM_".
        return constant.compare(0, group.prefix.size(), group.prefix) == 0;
    });
    return found == groups.end() ? nullptr : &*found;
}
