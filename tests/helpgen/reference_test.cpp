// The generated reference against the class registry: every class, method and Global function has
// its entry with the registered call tip, and the pages in the data folder are the ones the
// generator makes of the registry now.
#include "helpreference.h"
#include "vqhelpbook.h"

#include "omrellib/_utf8.h"
#include "support/help_pages.h"
#include "support/temp_dir.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsrti.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Omrel::VQS;

namespace {

// The method that a call of each name finds, read from the class's tables themselves.
template <class Method>
void collect(std::map<std::wstring, const VqsMethod*>& methods, Omrel::Containers::Hashtable<Method>& table,
             const VqsClassRTI& cls)
{
    // The table supplies only the names; the method is the one findMethod gives. A name held by
    // both tables therefore has one entry in the map, and the second pass stores the same method
    // again.
    for (typename Omrel::Containers::Hashtable<Method>::Iter it(&table); it.current; it++)
        methods[it.current->item->name] = cls.findMethod(it.current->item->name);
}

// The order of the two tables does not matter, because the value depends on the name alone.
std::map<std::wstring, const VqsMethod*> registeredMethods(VqsClassRTI& cls)
{
    std::map<std::wstring, const VqsMethod*> methods;
    collect(methods, cls.instanceMethods, cls);
    collect(methods, cls.classMethods, cls);
    return methods;
}

std::string utf8(const std::wstring& text)
{
    return Omrel::toUtf8(text);
}

// A method's entry on its page: from its start to the next entry or section; empty when it has none.
std::string entryText(const std::string& html, const std::wstring& name)
{
    // The closing quote belongs to the search, so get does not find the entry of getItem.
    const size_t start = html.find("<div class=\"entry\" id=\"" + utf8(name) + "\">");
    if (start == std::string::npos)
        return std::string();
    // npos is the largest size_t, so min picks whichever mark exists, and the nearer one when both
    // do. Only when neither follows is the result npos, and the entry then runs to the end of the
    // page. The search for the next entry starts one character on, or it would find this one
    // again.
    const size_t end = std::min(html.find("<div class=\"entry\"", start + 1), html.find("<h2", start));
    return html.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The component classes as the data folder ships them.
const std::vector<ComponentClass>& shippedComponents()
{
    // Read on first use and shared by the tests after that. A failed read is reported in the test
    // that came first; the later ones work with whatever was read.
    static const std::vector<ComponentClass> classes = [] {
        std::vector<ComponentClass> read;
        std::string error;
        EXPECT_TRUE(readComponentClasses(helpFolder() / ".." / "flex_classes.xml", read, error)) << error;
        return read;
    }();
    return classes;
}

TEST(Reference, EveryRegisteredClassAndMethodHasItsEntry)
{
    // The pages are built in memory here, so this test judges the generator, whatever the data
    // folder holds.
    const std::map<std::string, std::string> pages = referencePages(shippedComponents());
    size_t checked = 0;
    for (Omrel::Containers::Map<std::wstring, VqsClassRTI*>::Iterator it(getVqsRTI()->m_Classes); !it.atEnd; it++) {
        VqsClassRTI& cls = *it.data();
        const auto page = pages.find(utf8(cls.name()) + ".html");
        // An assertion, because the next step dereferences page.
        ASSERT_NE(page, pages.end()) << utf8(cls.name());
        const std::string& html = page->second;
        EXPECT_NE(html.find("<h1>" + utf8(cls.name()) + "</h1>"), std::string::npos);
        // The type name is sought with its quotes.
        EXPECT_NE(html.find("<code>\"" + utf8(cls.typeName) + "\"</code>"), std::string::npos) << utf8(cls.name());
        EXPECT_NE(html.find(utf8(cls.description)), std::string::npos) << utf8(cls.name());
        for (const auto& [name, method] : registeredMethods(cls)) {
            SCOPED_TRACE(utf8(cls.name()) + "." + utf8(name));
            // The checks below look only within this entry. Searching the whole page would accept
            // a call tip or description that belongs to another method.
            const std::string text = entryText(html, name);
            // An entry that is missing ends the test here, since the comparisons after it would
            // only repeat the failure.
            ASSERT_FALSE(text.empty());
            // The call tip as the editor shows it, character for character.
            EXPECT_NE(text.find("<p class=\"signature\"><code>" + utf8(method->signature) + "</code></p>"),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find(utf8(method->description)), std::string::npos) << text;
            ++checked;
        }
    }
    // Shows that the loops ran over a filled registry: with no classes, nothing above would have
    // failed.
    EXPECT_GT(checked, 150u);
}

TEST(Reference, GlobalPageListsEveryFunctionAndProperty)
{
    const std::string html = referencePages(shippedComponents()).at("Global.html");
    for (const VqsGlobalFunction& function : vqsGlobalFunctions()) {
        // Global functions use the same kind of entry as methods, so the same search finds them.
        const std::string text = entryText(html, function.name);
        EXPECT_FALSE(text.empty()) << utf8(function.name);
    }
    for (int i = 0; i < globalPropertyCount; ++i) {
        // The row is compared from its id to the end of the value cell. The number is printed in
        // decimal, so a changed constant fails until the page shows the new value; what follows in
        // the row is free.
        const std::string row = "<tr id=\"" + utf8(globalProperties[i].name) + "\"><td><code>" +
                                utf8(globalProperties[i].name) + "</code></td><td><code>" +
                                std::to_string(globalProperties[i].value) + "</code></td>";
        EXPECT_NE(html.find(row), std::string::npos) << row;
    }
    // For these names only the start of the row is checked, with no value expected.
    for (const char* born : {"NaN", "__wait_timeout", "Math", "UIDUtil", "FileMode"})
        EXPECT_NE(html.find(std::string("<tr id=\"") + born + "\">"), std::string::npos) << born;
}

TEST(Reference, ClassesThatScriptsOnlyMeetHavePagesToo)
{
    const std::map<std::string, std::string> pages = referencePages(shippedComponents());
    for (const char* name : {"Function", "Error", "TypeError", "RangeError", "AssertError"}) {
        // Asking count first makes a missing page a failure that names the class; at alone would
        // throw.
        ASSERT_TRUE(pages.count(std::string(name) + ".html")) << name;
        EXPECT_NE(pages.at(std::string(name) + ".html").find("cannot name " + std::string(name) + " after"),
                  std::string::npos)
            << name;
    }
    // Exactly one page per documented class, engine and component alike, and the index of each.
    EXPECT_EQ(pages.size(), helpClasses().size() + 1 + shippedComponents().size() + 1);
}

// The build wrote the pages into the data folder; they must be what the registry gives now.
TEST(Reference, DataFolderHoldsThePagesOfTheCurrentRegistry)
{
    // The reference pages have a folder of their own, so the check for leftovers below does not
    // meet the hand-written pages.
    const std::filesystem::path folder = helpFolder() / "reference";
    const std::map<std::string, std::string> pages = referencePages(shippedComponents());
    // Compared byte for byte, so any change to a description, a call tip or the layout shows until
    // the pages are built again.
    for (const auto& [name, content] : pages)
        EXPECT_EQ(readFile(folder / name), content) << name << " is stale: build the help_reference target";
    // The other direction: a file left behind by a class since removed has no page in the map.
    for (const auto& item : std::filesystem::directory_iterator(folder))
        EXPECT_TRUE(pages.count(item.path().filename().string())) << item.path() << " belongs to no class";
}

TEST(Reference, WritingLeavesCurrentPagesAloneAndRemovesStaleOnes)
{
    TempDir temp;
    const std::filesystem::path folder = temp.path / "reference";
    std::string error;
    // The first call has to make the folder as well, since temp starts without it.
    ASSERT_TRUE(writeReference(folder, shippedComponents(), error)) << error;
    // Three changes before the second call: a page of no class, a file that is not a page, and a
    // known page with old text. They must be removed, kept and rewritten, in that order.
    std::ofstream(folder / "Gone.html") << "a class that is no more";
    std::ofstream(folder / "notes.txt") << "not a page";
    std::ofstream(folder / "Date.html") << "old";
    struct stat before;
    // Array.html is left untouched between the two calls, so its state now is what the second call
    // must preserve.
    ASSERT_EQ(stat((folder / "Array.html").c_str(), &before), 0);
    ASSERT_TRUE(writeReference(folder, shippedComponents(), error)) << error;
    struct stat after;
    ASSERT_EQ(stat((folder / "Array.html").c_str(), &after), 0);
    // A file replaced by a new one would get another inode, and one rewritten in place another
    // time. Both must stay the same, so an unchanged page does not look new to a build that goes
    // by file times.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    // The old text was replaced by exactly what the generator gives.
    EXPECT_EQ(readFile(folder / "Date.html"), referencePages(shippedComponents()).at("Date.html"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Gone.html"));
    // Only stale pages are removed; a file of another kind in the folder survives.
    EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
}

TEST(Reference, FolderThatCannotBeMadeIsAClearError)
{
    TempDir temp;
    // A regular file where a parent folder is needed makes creating the folder fail whatever the
    // user's permissions, so the test behaves the same for an administrator.
    std::ofstream(temp.path / "file") << "a file, not a folder";
    std::string error;
    EXPECT_FALSE(writeReference(temp.path / "file" / "reference", shippedComponents(), error));
    EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
    // The message must also name the folder, not just say that one could not be made.
    EXPECT_NE(error.find("file/reference"), std::string::npos) << error;
}

} // namespace
