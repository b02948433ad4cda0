#pragma once
// What the help book documents and where: a reference page per built-in class (the Global object's
// page holds the global functions and constants), the language page for the keywords, and an index
// of every name for the names that several classes share. The reference pages are generated from
// the class registry, so the book and the engine name the same things.

#include <map>
#include <string>
#include <vector>

namespace Omrel::VQS {
class VqsClassRTI;
class VqsMethod;
} // namespace Omrel::VQS

// A place in the help book: a page relative to the help folder and an anchor on it (empty: the top).
struct HelpEntry {
    std::wstring page;
    std::wstring anchor;
    bool operator==(const HelpEntry&) const = default;
};

// A property that every Global object is born with.
struct HelpGlobalProperty {
    std::wstring name;
    std::wstring value;     // the printable form
    std::wstring className; // of an object value; empty for a number
};

inline const std::wstring helpContentsPage = L"Contents.html";
inline const std::wstring helpLanguagePage = L"language.html";
inline const std::wstring helpIndexPage = L"reference/Index.html";

// The classes with a reference page: every registered class, then the classes whose objects scripts
// meet without naming them after "new" (functions and errors), each group in name order.
std::vector<Omrel::VQS::VqsClassRTI*> helpClasses();
// Whether scripts can name the class after "new".
bool helpClassRegistered(const Omrel::VQS::VqsClassRTI& cls);
// "reference/<class name>.html".
std::wstring helpClassPage(const std::wstring& className);

// The method that "new" calls: the one named like the class; null when there is none.
const Omrel::VQS::VqsMethod* helpConstructor(const Omrel::VQS::VqsClassRTI& cls);
// The methods a class page lists, in name order: of both tables the entry that a call finds, without
// the constructor method.
std::vector<const Omrel::VQS::VqsMethod*> helpMethods(Omrel::VQS::VqsClassRTI& cls);

// The properties of a new Global object in name order: the constants, NaN, the waitfor timeout and
// the Math, UIDUtil and FileMode objects.
std::vector<HelpGlobalProperty> helpGlobalProperties();

// Every name the book explains, with its places: classes, methods, global functions and properties,
// keywords. Built once; the class registry must be filled by then.
const std::map<std::wstring, std::vector<HelpEntry>>& helpWords();
