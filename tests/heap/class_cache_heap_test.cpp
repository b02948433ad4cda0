// The class cache of the project's descriptions, read and merged at the bound of what is stored:
// the work counted in heap bytes.

#include "heap_use.h"

#include "vqs/env_fixture.h"

#include <filesystem>
#include <string>

using namespace envtest;

namespace {

// A description of a class with methods added until it is about size bytes long, as an
// application with large custom components sends it.
std::wstring classOfSize(int index, size_t size)
{
    std::wstring text = L"<ClassInfo Name=\"Large" + std::to_wstring(index) + L"\" Extends=\"FlexButton\"><Methods>";
    for (int method = 0; text.size() < size; ++method)
        text += L"<Method Name=\"m" + std::to_wstring(method) + L"\"/>";
    return text + L"</Methods></ClassInfo>";
}

// A description holding a text of many lines, as a class's documentation may.
std::wstring classWithLongText(int lines)
{
    std::wstring text = L"<ClassInfo Name=\"Documented\"><Description>";
    for (int line = 0; line < lines; ++line)
        text += L"Line " + std::to_wstring(line) + L" of the text\n";
    return text + L"</Description></ClassInfo>";
}

class ClassCacheHeap : public EnvTest {
protected:
    void SetUp() override
    {
        EnvTest::SetUp();
        std::filesystem::create_directories(folder.parent_path());
    }
    void receive(const Omrel::Containers::Vector<std::wstring>& texts)
    {
        vqsEnv.addProjectCustomXMLs(wide(folder), texts);
    }

    std::filesystem::path folder = dir / "project" / "classinfo";
    std::filesystem::path cache = folder / "_cachedClassInfo.xml";
};

} // namespace

// Regression: reading the cache built a tree of the whole file, some fifteen times its size, and
// the merge when an agent connected read it into a tree again: a cache at the bound of stored
// descriptions held a run for seconds before its application launched and again when the agent
// connected, at a peak of 700 MB. Now one class is a tree at a time.
TEST_F(ClassCacheHeap, ReadingAndMergingACacheHoldOneClassAsATreeAtATime)
{
    Omrel::Containers::Vector<std::wstring> large;
    for (int i = 0; i < 8; ++i)
        large.push_back(classOfSize(i, 64 * 1024));
    receive(large);
    vqsEnv.clearProjectCustom();
    const size_t size = std::filesystem::file_size(cache);

    const HeapUse reading = heapUseOf([&] { vqsEnv.reloadProjectCustom(wide(folder)); });
    ASSERT_TRUE(vqsEnv.classExists(L"Large7"));
    const HeapUse merging = heapUseOf([&] { receive({LR"(<ClassInfo Name="Small"/>)"}); });
    ASSERT_TRUE(vqsEnv.classExists(L"Small"));
    ASSERT_GT(std::filesystem::file_size(cache), size);

    // Besides what stays (the classes, the file's text for the applications), about the file and its
    // largest class as a tree; the whole file as a tree is some fifteen times its size.
    EXPECT_LT(reading.transient(), 6 * size) << size << " bytes";
    EXPECT_LT(merging.transient(), 6 * size) << size << " bytes";
}

// Regression: each line of a text in a description copied the whole text read before it, so a
// description with a long documentation took minutes to read, when it came from the application
// and whenever the cache that held it was read.
TEST_F(ClassCacheHeap, ALongTextIsReadInWorkInProportionToItsLength)
{
    const std::wstring text = classWithLongText(10000);
    const HeapUse received = heapUseOf([&] { receive({text}); });
    ASSERT_TRUE(vqsEnv.classExists(L"Documented"));
    const HeapUse reread = heapUseOf([&] { vqsEnv.reloadProjectCustom(wide(folder)); });
    ASSERT_TRUE(vqsEnv.classExists(L"Documented"));
    const HeapUse merged = heapUseOf([&] { receive({LR"(<ClassInfo Name="Small"/>)"}); });
    ASSERT_TRUE(vqsEnv.classExists(L"Small"));

    // A few copies of the text, wide and narrow, where a copy per line took gigabytes.
    const size_t bound = 64 * text.size();
    EXPECT_LT(received.allocated, bound);
    EXPECT_LT(reread.allocated, bound);
    EXPECT_LT(merged.allocated, bound);
}
