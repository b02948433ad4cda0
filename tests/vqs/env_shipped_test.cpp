/*
 * Loads the class descriptions from the data folder through vqsEnv.loadGlobal and checks the
 * result from two sides: the messages traced during loading, and the classes that can then be
 * looked up. Each test loads first and takes a ReadGuard afterwards, holding it for as long as it
 * uses pointers to descriptions.
 */
#include "env_fixture.h"

using namespace envtest;

namespace {

// The path climbs two levels from the test data folder, so the tests read the real descriptions
// and not a fixture.
const std::filesystem::path shippedData = std::filesystem::path(VANQUIL_TEST_DATA) / ".." / ".." / "data";

class ShippedClasses : public EnvTest {};

} // namespace

TEST_F(ShippedClasses, GlobalFileLoadsCleanlyAndEveryParentIsDescribed)
{
    vqsEnv.loadGlobal(wide(shippedData));
    // Loading problems are looked for in the traces by message fragment, so rewording those
    // messages would let this loop pass unnoticed.
    for (const std::string& line : traces()) {
        EXPECT_EQ(line.find("Cannot load"), std::string::npos) << line;
        EXPECT_EQ(line.find("Duplicate"), std::string::npos) << line;
        EXPECT_EQ(line.find("Overriding"), std::string::npos) << line;
    }
    VqsEnv::ReadGuard guard(vqsEnv);
    for (VqsEnvClassMap::Iterator it(vqsEnv.globalClasses); !it.atEnd; it++) {
        // A class with an empty parentName is a root, for which a null parent is not an error.
        if (!it.data()->parentName.empty()) {
            EXPECT_NE(it.data()->getParent(), nullptr) << Omrel::toUtf8(it.key());
        }
    }
}

TEST_F(ShippedClasses, CoverTheComponentsThatTestsAndTheDemoUse)
{
    vqsEnv.loadGlobal(wide(shippedData));
    VqsEnv::ReadGuard guard(vqsEnv);
    const std::vector<std::tuple<const wchar_t*, const wchar_t*, const wchar_t*>> cases = {
        {L"FlexButton", L"click", L"click(ctrlKey,shiftKey,altKey)"},
        {L"FlexTextInput", L"input", L"input(text)"},
        {L"FlexLabel", L"mouseOver", L"mouseOver()"},
        {L"FlexPanel", L"scroll", L"scroll(horizontalPosition,verticalPosition)"},
        {L"FlexList", L"select", L"select(itemRenderer,ctrlKey,shiftKey)"},
        {L"FlexDataGrid", L"select", L"select(itemRenderer,ctrlKey,shiftKey)"},
        {L"FlexDataGrid", L"getCellText", L"getCellText(rowIndex,columnIndex)"},
    };
    for (const auto& [className, method, expected] : cases) {
        SCOPED_TRACE(Omrel::toUtf8(className));
        const VqsEnvClass* cls = vqsEnv.findClass(className);
        // The pointer is dereferenced next, so a missing class has to end the test here.
        ASSERT_NE(cls, nullptr);
        const VqsEnvMethod* found = cls->findMethod(method);
        ASSERT_NE(found, nullptr);
        std::wstring signature, doc;
        found->getSignature(signature, doc);
        EXPECT_EQ(signature, expected);
        EXPECT_FALSE(doc.empty());
    }
}
