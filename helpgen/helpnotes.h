#pragma once
// What the registry's texts leave out, written by hand and keyed by the names the registry uses: how
// to call a method whose registered call form names no arguments, what a Global property is for,
// what a class's page adds to the class's own text, and the groups of the Global constants.

#include <string>
#include <vector>

namespace Omrel::VQS {
class VqsMethod;
} // namespace Omrel::VQS

struct HelpNote {
    std::wstring className;
    std::wstring name; // a method, or a property of the Global object
    std::wstring call; // the call with its arguments named; empty for a property
    std::wstring text; // HTML: what the arguments, or the property, are
};

struct HelpClassNote {
    std::wstring className;
    std::wstring text; // HTML
};

struct HelpConstantGroup {
    std::wstring prefix; // every Global constant whose name begins so
    std::wstring title;
    std::wstring text; // HTML
};

const std::vector<HelpNote>& helpNotes();
const std::vector<HelpClassNote>& helpClassNotes();
const std::vector<HelpConstantGroup>& helpConstantGroups();

// Null when there is none.
const HelpNote* findHelpNote(const std::wstring& className, const std::wstring& name);
const HelpClassNote* findHelpClassNote(const std::wstring& className);
const HelpConstantGroup* findHelpConstantGroup(const std::wstring& constant);

// Whether the registered call form only numbers the arguments ("f(argument1,argument2)", or "f()"
// for any number of them), so that the page needs a note to say what they are.
bool helpNeedsArgumentNote(const Omrel::VQS::VqsMethod& method);
