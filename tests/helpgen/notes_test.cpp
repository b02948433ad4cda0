// The hand-written notes are keyed by the registry's names: each must name what the engine
// registers, and every call tip that only numbers its arguments must have a note that names them.
#include "helpnotes.h"
#include "helpreference.h"
#include "vqhelpbook.h"

#include "omrellib/_utf8.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsrti.h"

#include <gtest/gtest.h>

using namespace Omrel::VQS;

namespace {

std::string utf8(const std::wstring& text)
{
    return Omrel::toUtf8(text);
}

// Searches only the classes the help documents, and gives null for any other name.
VqsClassRTI* documentedClass(const std::wstring& name)
{
    for (VqsClassRTI* cls : helpClasses())
        if (cls->name() == name)
            return cls;
    return nullptr;
}

// Compares the whole name, case included.
bool isGlobalProperty(const std::wstring& name)
{
    for (const HelpGlobalProperty& property : helpGlobalProperties())
        if (property.name == name)
            return true;
    return false;
}

TEST(HelpNotes, EveryNoteNamesARegisteredMethodOrGlobalProperty)
{
    for (const HelpNote& note : helpNotes()) {
        // Puts the note's class and name, such as Global.verifyEqual, into the message of a
        // failure below.
        SCOPED_TRACE(utf8(note.className) + "." + utf8(note.name));
        VqsClassRTI* cls = documentedClass(note.className);
        ASSERT_NE(cls, nullptr);
        const VqsMethod* method = cls->findMethod(note.name);
        // An empty call marks a note on a property, which only the Global class may have. Any
        // other note must belong to a method that the class finds by name.
        if (note.call.empty()) {
            // Compares addresses: it must be the Global class object itself.
            EXPECT_EQ(cls, &vqsGlobalClass);
            EXPECT_TRUE(isGlobalProperty(note.name));
        } else {
            ASSERT_NE(method, nullptr);
            // The readable call names the method it explains.
            EXPECT_EQ(note.call.substr(0, note.name.size() + 1), note.name + L"(");
        }
        // The lookup must lead back to this very element, so addresses are compared, not texts. Of
        // two notes with the same class and name, one could never be found this way.
        EXPECT_EQ(findHelpNote(note.className, note.name), &note) << "noted twice";
    }
}

// The opposite direction of the test above: it starts from the methods, so that a newly registered
// one with an uninformative call tip fails until a note is written for it.
TEST(HelpNotes, EveryNumberedCallTipHasANoteThatNamesTheArguments)
{
    for (VqsClassRTI* cls : helpClasses()) {
        for (const VqsMethod* method : helpMethods(*cls)) {
            if (helpNeedsArgumentNote(*method)) {
                EXPECT_NE(findHelpNote(cls->name(), method->name), nullptr)
                    << utf8(cls->name()) << "." << utf8(method->name) << " shows only " << utf8(method->signature);
            }
        }
    }
}

TEST(HelpNotes, CallTipsThatOnlyNumberTheirArgumentsAreTold)
{
    struct Case {
        int count;
        std::wstring signature;
        bool numbered;
    };
    // The text alone does not decide. With a count of -1, f() hides that arguments may follow and
    // needs a note; with 0 the same text is complete. Names such as actual or [,b] tell enough
    // even when the count is -1.
    for (const Case& c : std::vector<Case>{{2, L"f(argument1,argument2)", true},
                                           {1, L"f(argument)", true},
                                           {-1, L"f()", true},
                                           {0, L"f()", false},
                                           {2, L"f(actual,expected)", false},
                                           {-1, L"f(a[,b])", false}}) {
        // Built by hand and never registered, with just the fields set that the cases vary.
        VqsImpMethod method;
        method.name = L"f";
        method.argCount = c.count;
        method.signature = c.signature;
        EXPECT_EQ(helpNeedsArgumentNote(method), c.numbered) << utf8(c.signature) << " " << c.count;
    }
}

TEST(HelpNotes, ClassNotesAndConstantGroupsBelongToWhatIsDocumented)
{
    for (const HelpClassNote& note : helpClassNotes())
        EXPECT_NE(documentedClass(note.className), nullptr) << utf8(note.className);
    // Every Global property is explained by a group or a note of its own, and every group has members.
    std::map<std::wstring, int> members;
    for (const HelpGlobalProperty& property : helpGlobalProperties()) {
        const HelpConstantGroup* group = findHelpConstantGroup(property.name);
        // A property in a group adds to that group's count; one outside must have its own note.
        if (group)
            ++members[group->prefix];
        else
            EXPECT_NE(findHelpNote(vqsGlobalClass.name(), property.name), nullptr) << utf8(property.name);
    }
    // A prefix that no property added to reads as 0 from the map, so a group left without members
    // fails here.
    for (const HelpConstantGroup& group : helpConstantGroups())
        EXPECT_GT(members[group.prefix], 0) << utf8(group.prefix);
}

TEST(HelpNotes, NotesAppearOnTheirPages)
{
    // No component classes are passed, since the notes belong to the engine's classes.
    const std::map<std::string, std::string> pages = referencePages({});
    // The note's text is sought as it stands, without escaping, so it must already be valid in a
    // page. A class without a page makes at throw, which fails the test.
    for (const HelpNote& note : helpNotes())
        EXPECT_NE(pages.at(utf8(note.className) + ".html").find(utf8(note.text)), std::string::npos)
            << utf8(note.className) << "." << utf8(note.name);
    const std::string verifyEqual = pages.at("Global.html");
    EXPECT_NE(verifyEqual.find("<p class=\"call\">Call as <code>verifyEqual(actual, expected)</code></p>"),
              std::string::npos);
}

} // namespace
