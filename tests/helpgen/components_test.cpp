// The component classes' pages: a class's own and inherited entries, the nearer class's entry hiding
// the farther one's, argument and property types, odd family trees, and class-description files the
// generator must refuse with a reason.
#include "helpcomponentpage.h"
#include "helpreference.h"

#include "omrellib/_utf8.h"
#include "support/help_pages.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The temporary stream closes at the end of its statement, so the text is on disk before it is
// read. A refusal is recorded as a failure but does not stop the caller, which gets whatever was
// read.
std::vector<ComponentClass> readClasses(const TempDir& temp, const std::string& xml)
{
    std::ofstream(temp / "classes.xml") << xml;
    std::vector<ComponentClass> classes;
    std::string error;
    EXPECT_TRUE(readComponentClasses(temp / "classes.xml", classes, error)) << error;
    return classes;
}

// The result of the lookup is dereferenced, so name must be one of the classes given.
std::string pageOf(const std::vector<ComponentClass>& classes, const std::wstring& name)
{
    return Omrel::toUtf8(componentPageBody(classes, *findComponentClass(classes, name)));
}

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // The search resumes one character after the last hit, so overlapping occurrences count too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// One small family holds the odd cases: a member redefined as another kind (press, wave) or type
// (label), a parent that is not described (Orphan), two classes extending each other (Ping and
// Pong), an element that is no ClassInfo, and Leaf described twice with different methods.
const char* const family = R"(<?xml version="1.0" encoding="UTF-8"?>
<AllClasses>
 <ClassInfo Name="Base">
  <Methods><Method Name="press" Doc="Presses &lt;it&gt;."><Property Name="times" Type="Number"/></Method></Methods>
  <Events><Event Name="wave" Doc="Base's wave."/></Events>
  <Properties><Property Name="label" Type="String"/><Property Name="shape"/></Properties>
 </ClassInfo>
 <ClassInfo Name="Middle" Extends="Base">
  <Events><Event Name="press" Doc="Presses it as a user would.">
   <Property Name="ctrlKey" Type="Boolean"/><Property Name="where" Type="Point"/></Event></Events>
  <Properties><Property Name="label" Type="Number"/></Properties>
 </ClassInfo>
 <ClassInfo Name="Leaf" Extends="Middle">
  <Methods><Method Name="fold"/></Methods>
 </ClassInfo>
 <ClassInfo Name="Orphan" Extends="Missing"/>
 <ClassInfo Name="Ping" Extends="Pong"/>
 <ClassInfo Name="Pong" Extends="Ping"/>
 <Other Name="Ignored"/>
 <ClassInfo Name="Leaf" Extends="Middle">
  <Methods><Method Name="fold" Doc="Folds it, as the later description says."/><Method Name="wave" Doc="Leaf's own wave."/></Methods>
 </ClassInfo>
</AllClasses>
)";

// Leaf is the class to look at, because it has two levels of ancestors and its page has to settle
// each clash between them.
TEST(ComponentPages, InheritedEntriesAppearOnceTheNearerClassWinning)
{
    TempDir temp;
    const std::vector<ComponentClass> classes = readClasses(temp, family);
    // The text has seven ClassInfo elements, but the two named Leaf make one class, and Other
    // makes none: six remain.
    ASSERT_EQ(classes.size(), 6u);
    const std::string leaf = pageOf(classes, L"Leaf");
    EXPECT_NE(leaf.find("It extends <a href=\"Middle.html\">Middle</a> &lt; <a href=\"Base.html\">Base</a>."),
              std::string::npos)
        << leaf;
    // Middle's event hides Base's method of the same name; Middle's property type hides Base's.
    EXPECT_EQ(count(leaf, "id=\"press\""), 1u) << leaf;
    // The two texts tell which press survived, as the single id alone would not: Middle's must be
    // there and Base's must not. Base's text is sought in its escaped form, the form a page would
    // hold.
    EXPECT_NE(leaf.find("Presses it as a user would."), std::string::npos);
    EXPECT_EQ(leaf.find("Presses &lt;it&gt;."), std::string::npos);
    // The event's arguments are listed by name in the order described; their types stand in a
    // table of their own.
    EXPECT_NE(leaf.find("<code>component =&gt; press(ctrlKey, where)</code>"), std::string::npos) << leaf;
    // label shows type Number from Middle, the nearer class, not String from Base. The type links
    // to its page, and the last cell names the class the property comes from.
    EXPECT_NE(leaf.find("<tr id=\"property-label\"><td><code>label</code></td><td><a href=\"Number.html\">Number</a>"
                        "</td><td><a href=\"Middle.html\">Middle</a></td></tr>"),
              std::string::npos)
        << leaf;
    // The row above could be right and Base's still follow it, so the id is counted as well.
    EXPECT_EQ(count(leaf, "id=\"property-label\""), 1u);
    // An argument's type the engine does not know, and a property without a type.
    EXPECT_NE(leaf.find("<td><code>where</code></td><td><code>Point</code></td>"), std::string::npos) << leaf;
    // shape has no Type attribute in Base, which the page words as any value instead of leaving
    // the cell empty.
    EXPECT_NE(leaf.find("<td><code>shape</code></td><td>any value</td>"), std::string::npos) << leaf;
    EXPECT_NE(leaf.find("<a href=\"#fold\">fold</a>"), std::string::npos);
    // Only the second description of Leaf gives fold a text, so finding it shows that the later
    // description is the one in use.
    EXPECT_NE(leaf.find("Folds it, as the later description says."), std::string::npos);
    // The class's own method hides an ancestor's event of the same name.
    EXPECT_EQ(count(leaf, "id=\"wave\""), 1u) << leaf;
    // wave is a method in Leaf and an event in Base. Both would use the same id, so methods and
    // events have to hide each other across kinds.
    EXPECT_NE(leaf.find("Leaf's own wave."), std::string::npos) << leaf;
    EXPECT_EQ(leaf.find("Base's wave."), std::string::npos) << leaf;
    EXPECT_NE(leaf.find("<p class=\"from\">From <a href=\"Middle.html\">Middle</a></p>"), std::string::npos);
    // The class's own entries say no "From".
    const std::string base = pageOf(classes, L"Base");
    // The text missing from Leaf's page is present here, which shows that it was hidden there and
    // not lost in reading.
    EXPECT_NE(base.find("Presses &lt;it&gt;."), std::string::npos) << base;
    EXPECT_EQ(base.find("class=\"from\""), std::string::npos) << base;
    EXPECT_NE(base.find("It extends no other class."), std::string::npos);
}

// A walk up the parents has to end at a name with no description and at a class already met;
// otherwise Ping and Pong would lead to each other for ever.
TEST(ComponentPages, MissingParentsAndCyclesEndTheFamilyTree)
{
    TempDir temp;
    const std::vector<ComponentClass> classes = readClasses(temp, family);
    // A parent without a description has no page, so its name is plain code and not a link.
    EXPECT_NE(pageOf(classes, L"Orphan").find("It extends <code>Missing</code>."), std::string::npos);
    // The full stop straight after Pong is part of the check: the chain must not go on to Ping
    // again.
    EXPECT_NE(pageOf(classes, L"Ping").find("It extends <a href=\"Pong.html\">Pong</a>."), std::string::npos)
        << pageOf(classes, L"Ping");
    const std::string index = Omrel::toUtf8(componentsIndexBody(classes));
    // A class must be listed even when no root leads to it, as with Ping, Pong and Orphan, and
    // only once even when described twice, as with Leaf.
    for (const char* name : {"Base", "Middle", "Leaf", "Orphan", "Ping", "Pong"})
        EXPECT_EQ(count(index, std::string("<a href=\"") + name + ".html\">"), 1u) << name << "\n" << index;
    EXPECT_EQ(index.find("Ignored"), std::string::npos);
}

// A refusal returns false and puts the reason in error. The texts are compared as parts, so the
// message may also name the file.
TEST(ComponentPages, FileThatDescribesNoClassesIsRefusedWithItsReason)
{
    struct Case {
        const char* xml;
        const char* reason;
    };
    const Case cases[] = {
        {"<AllClasses><ClassInfo", "cannot read the class descriptions"},
        {"<Classes/>", "its root is not AllClasses"},
        {"<AllClasses><ClassInfo Extends=\"A\"/></AllClasses>", ": ClassInfo without a name (line 1)"},
        {"<AllClasses><ClassInfo Name=\"A\">\n<Events><Event Doc=\"x\"/></Events></ClassInfo></AllClasses>",
         ": Event without a name (line 2)"},
        {"<AllClasses><ClassInfo Name=\"A\"><Properties><Property Name=\"\"/></Properties></ClassInfo></AllClasses>",
         ": Property without a name"},
        {"<AllClasses><ClassInfo Name=\"A\"><Methods><Method Name=\"m\"><Property/></Method></Methods></ClassInfo>"
         "</AllClasses>",
         ": Property without a name"},
    };
    TempDir temp;
    for (const Case& c : cases) {
        // Opening the stream empties the file, so no case sees the text of the one before, and
        // classes and error start fresh as well.
        std::ofstream(temp / "bad.xml") << c.xml;
        std::vector<ComponentClass> classes;
        std::string error;
        EXPECT_FALSE(readComponentClasses(temp / "bad.xml", classes, error)) << c.xml;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.xml << "\n" << error;
    }
    std::vector<ComponentClass> classes;
    std::string error;
    // A file that does not exist is refused by the same route, and the message must name it.
    EXPECT_FALSE(readComponentClasses(temp / "absent.xml", classes, error));
    EXPECT_NE(error.find("absent.xml"), std::string::npos) << error;
}

// The shipped descriptions: every class has its page, every entry of the file is on it, and the
// components' index lists each class and tells where an application's own classes are kept.
TEST(ComponentPages, EveryShippedClassHasItsPageInTheBook)
{
    std::vector<ComponentClass> classes;
    std::string error;
    // An assertion, since everything after it compares the pages with what was read here.
    ASSERT_TRUE(readComponentClasses(helpFolder() / ".." / "flex_classes.xml", classes, error)) << error;
    ASSERT_GE(classes.size(), 9u);
    // The pages are read from the data folder, not built in memory, so this fails when the
    // descriptions have changed and the pages have not been generated again.
    const std::string index = readFile(helpFolder() / "reference" / Omrel::toUtf8(helpComponentsPage));
    EXPECT_NE(index.find("_cachedClassInfo.xml"), std::string::npos);
    for (const ComponentClass& cls : classes) {
        const std::string name = Omrel::toUtf8(cls.name);
        SCOPED_TRACE(name);
        EXPECT_NE(index.find("<a href=\"" + name + ".html\">" + name + "</a>"), std::string::npos);
        const std::string page = readFile(helpFolder() / "reference" / (name + ".html"));
        // Stops at an empty page, which would otherwise report all the class's entries one by one.
        ASSERT_FALSE(page.empty());
        // Methods and events share one form of id, the bare name. Properties get the prefix
        // property-, so a property label becomes property-label and cannot collide with a call
        // named label.
        for (const auto* calls : {&cls.methods, &cls.events})
            for (const ComponentCall& call : *calls)
                EXPECT_NE(page.find("id=\"" + Omrel::toUtf8(call.name) + "\""), std::string::npos)
                    << Omrel::toUtf8(call.name);
        for (const ComponentValue& property : cls.properties)
            EXPECT_NE(page.find("id=\"property-" + Omrel::toUtf8(property.name) + "\""), std::string::npos)
                << Omrel::toUtf8(property.name);
    }
    // These ids are written out instead of taken from the descriptions, so an entry lost in
    // reading the file, which the loop above could not notice, still fails.
    const std::string grid = readFile(helpFolder() / "reference" / "FlexDataGrid.html");
    for (const char* inherited : {"id=\"getItemAt\"", "id=\"click\"", "id=\"setFocus\"", "id=\"property-enabled\""})
        EXPECT_NE(grid.find(inherited), std::string::npos) << inherited;
}

} // namespace
