// A class folder of many small files, read when a project opens and sent to each connecting
// application: the work counted in heap bytes.

#include "heap_use.h"

#include "vqagentcmd.h"
#include "vqmessage.h"
#include "vqs/env_fixture.h"

#include <string>

using namespace envtest;

namespace {

constexpr int fileCount = 2000;

class ClassFolderHeap : public EnvTest {
protected:
    void SetUp() override
    {
        EnvTest::SetUp();
        for (int i = 0; i < fileCount; ++i)
            writeFile(folder / ("c" + std::to_string(i) + ".xml"),
                      "<AllClasses><ClassInfo Name=\"C" + std::to_string(i) + "\"/></AllClasses>");
    }

    std::filesystem::path folder = dir / "classinfo";
};

} // namespace

// Regression: each file was kept as a script object with two String properties, three property maps
// of a full node each, some 3.4 KB a file however small: 100,000 tiny files took 485 MB.
TEST_F(ClassFolderHeap, ATinyFileKeepsLittleMoreThanItsTextAndItsClass)
{
    const HeapUse reading = heapUseOf([&] { vqsEnv.reloadProjectCustom(wide(folder)); });
    ASSERT_EQ(vqsEnv.projectClassFiles.size(), static_cast<size_t>(fileCount));
    ASSERT_TRUE(vqsEnv.classExists(L"C" + std::to_wstring(fileCount - 1)));
    // The text (some 50 characters, wide), the name, the record and the class with its place in the map.
    EXPECT_LT(reading.kept / fileCount, 1024u) << reading.kept << " bytes kept";
}

// Sending the list takes for a moment its encoding and the encoder's table of texts, not script
// values for each file.
TEST_F(ClassFolderHeap, SendingTheFilesBuildsNoValueForEach)
{
    vqsEnv.reloadProjectCustom(wide(folder));
    const std::optional<VqsEnvClassFiles> files = vqsEnv.getDualData();
    ASSERT_TRUE(files);
    size_t messageSize = 0;
    const HeapUse sending = heapUseOf([&] {
        VqMessage message(acCustomClassList);
        message.initFromClassFiles(*files);
        messageSize = static_cast<size_t>(message.size);
    });
    ASSERT_GT(messageSize, 0u);
    EXPECT_LT(sending.peak / fileCount, 1024u) << sending.peak << " bytes at most for " << messageSize
                                               << " bytes sent";
}
