/*
 * Turns the text of the list-valued and numeric options into data the run can use. Both list
 * parsers move one pointer over a wide copy of the text: processCmdLineValue reads an item's value
 * and leaves the pointer just after it, and afterValue then decides whether the list ends, goes on
 * or is malformed. Items are stored as they are read, so a parser that returns false may leave
 * earlier ones in the caller's container.
 */
#include "ide/batch/cmdline.h"

#include "omrellib/_debug.h"

#include <algorithm>
#include <limits>
#include <locale.h>
#include <memory>
#include <type_traits>
#include <wctype.h>

DBG_UNIT_REGISTER()

const wxCmdLineEntryDesc cmdLineDesc[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "show this help message", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, "b", "batch", "batch mode, no gui", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "r", "run", "run all tests in project", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, "p", "project", "project file", wxCMD_LINE_VAL_STRING, wxCMD_LINE_NEEDS_SEPARATOR},
    {wxCMD_LINE_OPTION, "t", "timelimit", "time limit for test execution in seconds, 0 - no time limit",
     wxCMD_LINE_VAL_NUMBER, wxCMD_LINE_NEEDS_SEPARATOR},
    {wxCMD_LINE_OPTION, "e", "errorlimit", "max error limit for scripts execution, 0 - no error limit",
     wxCMD_LINE_VAL_NUMBER, wxCMD_LINE_NEEDS_SEPARATOR},
    {wxCMD_LINE_OPTION, "l", "launch", "launch action: one of default,firefox,safari or path to custom action exe",
     wxCMD_LINE_VAL_STRING, wxCMD_LINE_NEEDS_SEPARATOR},
    {wxCMD_LINE_OPTION, "o", "output", "output file", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "ox", "output-xml", "output Xml file", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "d", "define",
     "predefine project global variables (syntax: /d \"name1=val1;name2='complex val2'\";...)",
     wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_MULTIPLE},
    {wxCMD_LINE_OPTION, "rf", "run-filter", "Scripts run filter file", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "rs", "run-scripts", "Scripts/groups to run (/rs +script1.vqs;-group2;-group2//script2.vqs)",
     wxCMD_LINE_VAL_STRING, 0},
    wxCMD_LINE_DESC_END,
};

bool processCmdLineValue(const wchar_t*& p, std::wstring& value)
{
    value.clear();
    // Only the end of the text counts as a missing value: "a=" fails, while "a=;b=1" gives a an
    // empty value, because p then stands on the ';'.
    if (*p == 0)
        return false;
    if (*p != L'\'') {
        // Stops on the ';' without taking it, since afterValue expects to see the separator
        // itself.
        while (*p != 0 && *p != L';')
            value += *p++;
        return true;
    }
    ++p;
    while (*p != L'\'') {
        if (*p == 0)
            return false;
        // 'it\'s' reads as it's. The second test for the end keeps a final backslash from carrying
        // p past the terminator.
        if (*p == L'\\') {
            ++p;
            if (*p == 0)
                return false;
        }
        value += *p++;
    }
    ++p;
    return true;
}

namespace {

// The character classes of the user's environment (its LC_CTYPE), held apart from the process's
// own locale, which stays "C" so that numbers are written and read the same everywhere. An
// environment that names a locale this system lacks classifies as "C" does.
class EnvironmentCharClasses {
public:
    EnvironmentCharClasses() : ctype(newlocale(LC_CTYPE_MASK, "", nullptr), freelocale)
    {
        if (!ctype)
            ctype.reset(newlocale(LC_CTYPE_MASK, "C", nullptr));
    }
    bool isAlpha(wchar_t c) const { return iswalpha_l(static_cast<wint_t>(c), ctype.get()) != 0; }
    bool isAlnum(wchar_t c) const { return iswalnum_l(static_cast<wint_t>(c), ctype.get()) != 0; }

private:
    // locale_t is itself a pointer, so its pointee type is named here to make the stored pointer a
    // locale_t that freelocale accepts.
    std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)> ctype;
};

// After a value: the end of the text ends the list, ';' leads to the next item, anything else is an error.
// Returns 1 for more, 0 for the end, -1 for an error.
int afterValue(const wchar_t*& p)
{
    if (*p == 0)
        return 0;
    if (*p != L';')
        return -1;
    ++p;
    // A trailing ';' is allowed: "a=1;" is the same list as "a=1".
    return *p == 0 ? 0 : 1;
}

} // namespace

bool parseCmdLinePredefines(const wxString& text, VqCmdLineDefines& defines)
{
    DBG_TRACE(L"CMDLINE: predefines param: %s", text.wc_str());
    const std::wstring all = text.ToStdWstring();
    const wchar_t* p = all.c_str();
    const EnvironmentCharClasses classes;
    while (*p != 0) {
        // The first character must be a letter; digits and '_' count only after it, so "_x=1" and
        // "1x=1" are refused.
        if (!classes.isAlpha(*p))
            return false;
        std::wstring name;
        while (classes.isAlnum(*p) || *p == L'_')
            name += *p++;
        // The increment happens even when the comparison fails, so p may then stand beyond the
        // terminator and must not be read again.
        if (*p++ != L'=')
            return false;
        std::wstring value;
        if (!processCmdLineValue(p, value))
            return false;
        defines.insert(name, value);
        const int next = afterValue(p);
        if (next < 0)
            return false;
    }
    return true;
}

bool parseCmdLineEnableDisable(const wxString& text, VqEnableDisableEntries& entries)
{
    DBG_TRACE(L"CMDLINE: enable/disable param: %s", text.wc_str());
    const std::wstring all = text.ToStdWstring();
    const wchar_t* p = all.c_str();
    while (*p != 0) {
        if (*p != L'+' && *p != L'-')
            return false;
        // "+a;-b" gives an entry enabling a, then one disabling b. A sign at the very end of the
        // text fails in processCmdLineValue.
        const bool enable = *p++ == L'+';
        std::wstring value;
        if (!processCmdLineValue(p, value))
            return false;
        DBG_TRACE(L"CMDLINE: %s %s", enable ? L"enable" : L"disable", value.c_str());
        entries.push_back({enable, value});
        if (afterValue(p) < 0)
            return false;
    }
    return true;
}

int cmdLineLimit(const wxCmdLineParser& parser, const wxString& name)
{
    long value = 0;
    parser.Found(name, &value);
    // Where long has 64 bits, 3000000000 becomes 2147483647; a bare cast would make it
    // -1294967296.
    return static_cast<int>(
        std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
