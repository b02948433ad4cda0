/*
 * Checks that date text keeps its English names and decimal point while a German C locale is in
 * force. The fixture builds and loads that locale, skipping the test where this is impossible, and
 * restores the process state afterwards.
 */
#include "omrellib/_datetime.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <langinfo.h>
#include <string>

using namespace Omrel::DateTime;

namespace {

// Switches the process to a German locale compiled into a temporary folder, as the GUI toolkit
// would for a German user, and back to the test's own locale afterwards.
class GermanLocale : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string target = (dir / "de_DE.UTF-8").string();
        if (std::system(("localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1").c_str()) != 0)
            GTEST_SKIP() << "no German locale sources to compile";
        // Must come before setlocale, which looks for the compiled locale in this folder.
        setenv("LOCPATH", dir.path.c_str(), 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "the compiled German locale did not load";
        ASSERT_STREQ(nl_langinfo(MON_3), "M\xc3\xa4rz");
    }
    void TearDown() override
    {
        // Also runs after a skip or a failed assertion in SetUp, so it can't assume that the
        // switch took place.
        std::setlocale(LC_ALL, before.c_str());
        unsetenv("LOCPATH");
    }

    TempDir dir;
    // A null argument only queries. The name is copied because later setlocale calls may overwrite
    // the returned buffer.
    std::string before = std::setlocale(LC_ALL, nullptr);
};

} // namespace

TEST_F(GermanLocale, DateTextStaysEnglishAndNumbersKeepTheirPoint)
{
    wchar_t decimal[16];
    std::swprintf(decimal, 16, L"%.1f", 1.5);
    ASSERT_EQ(std::wstring(decimal), L"1,5") << "the German locale is not in force";

    GDateTime::refreshLocaleInfo();
    const GDateTime value(2009, 3, 18, 14, 5, 9, 0);
    EXPECT_EQ(value.dateTime2str(L"dddd ddd, d MMMM MMM yyyy h:mm tt"), L"Wednesday Wed, 18 March Mar 2009 2:05 PM");
    EXPECT_EQ(GDateTime::str2dateTime(L"Wed, 18 March 2009").dayNumber, value.dayNumber);
    EXPECT_EQ(GDateTime::str2time(L"2:05:09.5 PM").show(), L"1/1/1 14:05:09.500");
}
