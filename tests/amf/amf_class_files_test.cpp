// The class files every connecting application receives are encoded from their texts, without
// building script values for them: the bytes are those of the Array of records the list stands for.

#include "amf_support.h"
#include "vqagentcmd.h"
#include "vqmessage.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace amftest;

struct ClassFilesCase {
    const char* description;
    std::vector<std::pair<std::wstring, std::wstring>> files; // name, text
};

void PrintTo(const ClassFilesCase& c, std::ostream* out)
{
    *out << c.description;
}

// The list as a script value: an Array of Objects with the String properties "fileName" and "xml".
VqsValue asValue(const ClassFilesCase& c)
{
    VqsValueVector records;
    for (const auto& [name, text] : c.files)
        records.push_back(obj({{L"fileName", VqsValue(name)}, {L"xml", VqsValue(text)}}));
    return VqsArrayImp::createFromVector(records);
}

VqsEnvClassFiles asFiles(const ClassFilesCase& c)
{
    VqsEnvClassFiles files;
    for (const auto& [name, text] : c.files)
        files.push_back(std::make_shared<const VqsEnvClassFile>(VqsEnvClassFile{name, text}));
    return files;
}

std::vector<std::pair<std::wstring, std::wstring>> numberedFiles(int count)
{
    std::vector<std::pair<std::wstring, std::wstring>> files;
    for (int i = 0; i < count; ++i)
        files.emplace_back(L"c" + std::to_wstring(i) + L".xml",
                           L"<AllClasses><ClassInfo Name=\"C" + std::to_wstring(i) + L"\"/></AllClasses>");
    return files;
}

const ClassFilesCase cases[] = {
    {"no file", {}},
    {"one file", {{L"a.xml", L"<AllClasses/>"}}},
    // Elements go out in the order of their names' texts: 0, 1, 10, 11, 2, ...
    {"twelve files", numberedFiles(12)},
    {"the same text twice", {{L"a.xml", L"<AllClasses/>"}, {L"b.xml", L"<AllClasses/>"}}},
    {"a name that is a text of another", {{L"a.xml", L"b.xml"}, {L"b.xml", L"a.xml"}}},
    {"text beyond the first zero character", {{L"z.xml", std::wstring(L"<AllClasses/>\0tail", 18)}}},
    {"text beyond the basic plane", {{L"\u00fc.xml", L"<AllClasses><ClassInfo Name=\"\u65e5\U0001F600\"/></AllClasses>"}}},
};

class AmfClassFiles : public testing::TestWithParam<ClassFilesCase> {};

} // namespace

TEST_P(AmfClassFiles, TravelInAMessageAsTheArrayOfTheirRecords)
{
    VqMessage fromFiles(acCustomClassList);
    fromFiles.initFromClassFiles(asFiles(GetParam()));
    const VqMessage fromValue(acCustomClassList, asValue(GetParam()));
    ASSERT_EQ(fromFiles.size, fromValue.size);
    EXPECT_EQ(hex(Bytes(fromFiles.data.get(), fromFiles.data.get() + fromFiles.size)),
              hex(Bytes(fromValue.data.get(), fromValue.data.get() + fromValue.size)));
}

INSTANTIATE_TEST_SUITE_P(Cases, AmfClassFiles, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<ClassFilesCase>& info) {
                             return testName(info.param.description);
                         });

TEST(AmfClassFilesLimit, ALimitTheListPassesIsRefused)
{
    const ClassFilesCase one{"one", {{L"a.xml", std::wstring(100, L'x')}}};
    AmfCodec codec;
    Omrel::Containers::Vector<unsigned char> out;
    EXPECT_THROW(codec.encodeClassFiles(asFiles(one), out, 50), AmfEncodeError);
}
