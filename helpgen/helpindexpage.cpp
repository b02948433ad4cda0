/*
 * Builds the HTML body of the reference index from the help book's classes and words. The words
 * are first grouped by their capital first letter; one walk over the groups then fills two strings
 * side by side, the row of letter links and the list of names, so that each letter link has its
 * heading. Links are relative to the reference folder.
 */
#include "helpindexpage.h"

#include "helpcomponentpage.h"
#include "vqhelpbook.h"

#include "vqs/vqsglobal.h"
#include "vqs/vqsrti.h"

#include <cwctype>
#include <map>

using namespace Omrel::VQS;

namespace {

// A page's link as the index shows it, from the reference folder.
std::wstring link(const HelpEntry& entry)
{
    if (entry.page == helpLanguagePage)
        return L"<a href=\"../" + entry.page + L"#" + entry.anchor + L"\">keyword</a>";
    // A page "reference/Date.html" gives the file Date.html and, without the five characters of
    // ".html", the class name Date. A page without a slash is taken whole, since npos + 1 is 0.
    const std::wstring file = entry.page.substr(entry.page.rfind(L'/') + 1);
    const std::wstring className = file.substr(0, file.size() - 5);
    if (entry.anchor.empty())
        return L"<a href=\"" + file + L"\">class " + className + L"</a>";
    std::wstring text = className + L"." + entry.anchor;
    // Names of the Global object are used without naming it, so their links show the kind of name
    // instead of "Global.name".
    if (className == vqsGlobalClass.name())
        text = vqsGlobalClass.findMethod(entry.anchor) ? L"global function" : L"global property";
    return L"<a href=\"" + file + L"#" + entry.anchor + L"\">" + text + L"</a>";
}

std::wstring lowerCase(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text)
        out += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

std::wstring classList(bool registered)
{
    std::wstring html = L"<ul class=\"classes\">\n";
    for (VqsClassRTI* cls : helpClasses())
        if (helpClassRegistered(*cls) == registered)
            html += L"<li><a href=\"" + cls->name() + L".html\">" + cls->name() + L"</a></li>\n";
    return html + L"</ul>\n";
}

} // namespace

std::wstring indexPageBody()
{
    // Names by letter without regard to case, so that each letter has one heading.
    std::map<std::wstring, std::map<std::wstring, const std::vector<HelpEntry>*>> byLetter;
    // The word Date goes under D with the key "date Date": the lower-case part sorts, and the
    // spelling after the blank keeps Date and date apart. The map holds pointers to the entry
    // lists, so these must outlive this loop.
    for (const auto& [word, entries] : helpWords())
        byLetter[std::wstring(1, static_cast<wchar_t>(std::towupper(static_cast<wint_t>(word[0]))))]
                [lowerCase(word) + L" " + word] = &entries;
    std::wstring letters;
    std::wstring names;
    for (const auto& [letter, words] : byLetter) {
        letters += L"<a href=\"#letter-" + letter + L"\">" + letter + L"</a> ";
        names += L"<dt id=\"letter-" + letter + L"\" class=\"letter\">" + letter + L"</dt>\n";
        for (const auto& [key, entries] : words) {
            // The first blank ends the lower-case part, so the spelling comes back whole as long
            // as no word contains a blank.
            const std::wstring word = key.substr(key.find(L' ') + 1);
            names += L"<dt id=\"" + word + L"\"><code>" + word + L"</code></dt>\n<dd>";
            for (size_t i = 0; i < entries->size(); ++i)
                names += (i > 0 ? L", " : L"") + link((*entries)[i]);
            names += L"</dd>\n";
        }
    }
    return L"<h1>Reference index</h1>\n<p>The built-in classes of the script language, generated from the classes "
           L"the engine registers, and every name they define. The functions that a script calls without naming "
           L"an object are those of the <a href=\"Global.html\">Global</a> object.</p>\n"
           L"<h2 id=\"section-classes\">Classes</h2>\n<p>Classes that scripts can name (after <code>new</code>, "
           L"where they allow it):</p>\n" +
           classList(true) + L"<p>Classes whose values scripts meet without naming them:</p>\n" + classList(false) +
           L"<p>The components of the application under test have classes of their own, which scripts name in "
           L"locators: see <a href=\"" + helpComponentsPage + L"\">Component classes</a>.</p>\n" +
           L"<h2 id=\"section-names\">All names</h2>\n<p class=\"toc\">" + letters + L"</p>\n<dl class=\"names\">\n" +
           names + L"</dl>\n";
}
