// Scripts that go back and forth between two files: the work counted in heap bytes.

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

using namespace Omrel::VQS;

namespace {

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
    std::wstring write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name) << text;
        return Omrel::fromUtf8((dir / name).string());
    }

    // What running the script of `lines` lines allocates in all.
    size_t allocatedFor(int lines)
    {
        const Shape& shape = GetParam();
        std::string text = std::string("var count = 0;\n") + shape.head + "\n";
        for (int i = 0; i < lines; ++i)
            text += std::string(shape.line) + "\n";
        const std::wstring library = write("lib.vqs", shape.library);
        const std::wstring script = write("s" + std::to_string(lines) + ".vqs", text);
        size_t allocated = 0;
        {
            VqsRuntimeErrorObserver observer;
            VqsInputStream stream(script);
            VqsParser parser(&observer);
            parser.setInput(&stream);
            allocated = heapUseOf([&] {
                            VqsValue result;
                            parser.run(result);
                        }).allocated;
        }
        EXPECT_TRUE(vqsSourceProvider.discardFileContent(script));
        EXPECT_TRUE(vqsSourceProvider.discardFileContent(library));
        return allocated;
    }

    TempDir dir;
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
