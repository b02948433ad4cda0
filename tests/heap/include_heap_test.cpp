// Scripts that go back and forth between files: the work counted in heap bytes.

#include "heap_use.h"

#include "omrellib/_utf8.h"
#include "support/temp_dir.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsinput.h"
#include "vqs/vqsparser.h"
#include "vqs/vqssourceprovider.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

using namespace Omrel::VQS;

namespace {

// Script files in a folder of the test's own, run by the interpreter and dropped from the cache.
class ScriptFiles {
public:
    ~ScriptFiles()
    {
        for (const std::wstring& file : written)
            EXPECT_TRUE(vqsSourceProvider.discardFileContent(file));
    }

    std::wstring write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name) << text;
        written.push_back(Omrel::fromUtf8((dir / name).string()));
        return written.back();
    }

    // What running the script takes, its stream's texts and tokens included.
    HeapUse run(const std::wstring& script)
    {
        const auto work = [&] {
            VqsRuntimeErrorObserver observer;
            VqsInputStream stream(script);
            VqsParser parser(&observer);
            parser.setInput(&stream);
            VqsValue result;
            parser.run(result);
        };
        return heapUseOf(work);
    }

private:
    TempDir dir;
    std::vector<std::wstring> written;
};

// A script whose lines each move the run into another file and back, or quote the script's text.
struct Shape {
    const char* name;
    const char* library; // lib.vqs beside the script
    const char* head;
    const char* line; // repeated
};

void PrintTo(const Shape& shape, std::ostream* out)
{
    *out << shape.name;
}

const Shape shapes[] = {
    {"include", "count = count + 1;", "", "include \"lib.vqs\";"},
    {"call", "function bump() { count = count + 1; }", "include \"lib.vqs\";", "bump();"},
    {"verify", "", "", "verify(count == 0);"},
};

class IncludeHeap : public testing::TestWithParam<Shape> {
protected:
    // What running the script of `lines` lines allocates in all.
    size_t allocatedFor(int lines)
    {
        const Shape& shape = GetParam();
        std::string text = std::string("var count = 0;\n") + shape.head + "\n";
        for (int i = 0; i < lines; ++i)
            text += std::string(shape.line) + "\n";
        files.write("lib.vqs", shape.library);
        return files.run(files.write("s" + std::to_string(lines) + ".vqs", text)).allocated;
    }

    ScriptFiles files;
};

} // namespace

// Regression: each return to the script copied and compared its whole text, and a verify copied the
// whole text to quote its argument, so that a script of 100,000 include lines did not end in a minute.
// Four times the lines now take about four times the bytes; the copies took some sixteen times.
TEST_P(IncludeHeap, FourTimesTheLinesAllocateAboutFourTimesTheBytes)
{
    const size_t few = allocatedFor(1000);
    const size_t many = allocatedFor(4000);
    EXPECT_LT(many, 6 * few) << few << " bytes for 1,000 lines, " << many << " for 4,000";
}

INSTANTIATE_TEST_SUITE_P(Shapes, IncludeHeap, testing::ValuesIn(shapes),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

// Regression: the tokens of every file the run read kept their texts in blocks of 64 KB, so that a
// script including a few thousand small files held hundreds of megabytes.
TEST(IncludedFilesHeap, ASmallIncludedFileTakesAFewKilobytesWhileTheRunLasts)
{
    ScriptFiles files;
    const int count = 200;
    std::string script = "var count = 0;\n";
    for (int i = 0; i < count; ++i) {
        const std::string name = "f" + std::to_string(i) + ".vqs";
        files.write(name, "count = count + 1;\n");
        script += "include \"" + name + "\";\n";
    }
    const HeapUse use = files.run(files.write("s.vqs", script));
    EXPECT_LT(use.peak / count, 8192u) << use.peak << " bytes at most";
}
