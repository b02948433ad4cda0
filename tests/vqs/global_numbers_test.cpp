// parseInt, parseFloat, isNaN and isFinite, with the quirks scripts rely on.

#include "interp_fixture.h"

#include <cmath>

using namespace vqstest;

namespace {

// Evaluates one expression per table row in a new interpreter, assigns it to `r` and compares the
// result as a number. NaN in the expected column means that the result must be NaN. A separate
// test pins down that isNaN answers with a number, which the table alone would not distinguish
// from its numeric value.
struct NumberCase {
    const wchar_t* expression;
    double expected; // NaN for "not a number"
};

class GlobalNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(GlobalNumbers, Value)
{
    Interp s(std::wstring(L"var r = ") + GetParam().expression + L";");
    s.run();
    const VqsValue r = s.global(L"r");
    // The type is checked first because toNumber() could turn another type into a matching number.
    ASSERT_TRUE(r.isNumericType()) << std::string(r.toPrintableString(1).begin(), r.toPrintableString(1).end());
    // NaN is unequal to itself, so an equality check could never pass for these rows.
    if (std::isnan(GetParam().expected))
        EXPECT_TRUE(std::isnan(r.toNumber()));
    else
        EXPECT_EQ(r.toNumber(), GetParam().expected);
}

const double nan = std::nan("");

// A lower-case 0x prefix is honoured even with base 10, so '0x1A' gives 26, but '0X1A' stops after
// the 0 unless base 16 is passed. Base 0 or null means the default, while 1 and 37 lie outside 2
// to 36 and give NaN. Integers too large for 32 bits are clamped: '99999999999' becomes
// 2147483647. Trailing text is ignored once some digits were read; without any digits the result
// is NaN.
INSTANTIATE_TEST_SUITE_P(Table, GlobalNumbers,
                         testing::Values(NumberCase{L"parseInt('  42px')", 42}, NumberCase{L"parseInt('px')", nan},
                                         NumberCase{L"parseInt('')", nan}, NumberCase{L"parseInt('0x1A')", 26},
                                         NumberCase{L"parseInt('0x1A', 10)", 26}, NumberCase{L"parseInt('0X1A')", 0},
                                         NumberCase{L"parseInt('0X1A', 16)", 26}, NumberCase{L"parseInt('12', 1)", nan},
                                         NumberCase{L"parseInt('12', 37)", nan}, NumberCase{L"parseInt('12', 0)", 12},
                                         NumberCase{L"parseInt('12', null)", 12}, NumberCase{L"parseInt('-17')", -17},
                                         NumberCase{L"parseInt('99999999999')", 2147483647},
                                         NumberCase{L"parseInt('-99999999999')", -2147483648.0},
                                         NumberCase{L"parseInt('z', 36)", 35}, NumberCase{L"parseInt('0x')", nan},
                                         NumberCase{L"parseInt(12.9)", 12},
                                         NumberCase{L"parseFloat(' 3.5e2abc')", 350},
                                         NumberCase{L"parseFloat('abc')", nan}, NumberCase{L"parseFloat('-0.25')", -0.25},
                                         NumberCase{L"parseFloat('0x10')", 16},
                                         NumberCase{L"parseFloat('INFINITY')", INFINITY},
                                         NumberCase{L"isNaN('abc')", 1}, NumberCase{L"isNaN('12')", 0},
                                         NumberCase{L"isNaN(NaN)", 1}, NumberCase{L"isFinite(parseFloat('-inf'))", 0},
                                         NumberCase{L"isFinite(NaN)", 0}, NumberCase{L"isFinite('7')", 1}));

TEST(GlobalNumbersResult, IsNaNAnswersANumberNotABoolean)
{
    // isEqual tells the number 1 from true, so `same` is false, and joining the result to a text
    // gives "1" instead of "true".
    Interp s(L"var same = isEqual(isNaN(NaN), true); var text = '' + isNaN(NaN);");
    s.run();
    EXPECT_FALSE(s.global(L"same").toBool());
    EXPECT_EQ(s.str(L"text"), L"1");
}

} // namespace
