// A text input's text and selection as a script reads them after each call: select clamps and
// orders its indexes, input replaces the selected characters, and a new text leaves the caret at
// its end.
#include "simmodel.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One call on the field, and the text and indexes the field then shows.
struct Step {
    // Steps of a case run one after another on the same field, so each starts from the text and
    // selection the previous one left.
    std::string method;
    std::vector<SimArg> args;
    std::string text;
    // Both indexes are compared as the numbers the properties hold. Equal values mean a bare caret
    // with nothing selected.
    double begin;
    double end;
    // True when the call must return an error. The text and indexes are checked all the same, so
    // such a step lists the state that has to survive the refusal.
    bool refused = false;
};

struct SelectionCase {
    const char* name;
    std::string start; // set with setText before the steps
    std::vector<Step> steps;
};

// Google Test finds this overload by the argument's type and prints the case's name with it,
// instead of a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const SelectionCase& c)
{
    return os << c.name;
}

// Fills both the number and its formatted text; the test's trace prints the latter. A character
// converts to its code, so number('W') passes 87.
SimArg number(double n)
{
    return {SimArg::Kind::number, n, false, formatNumber(n)};
}

SimArg text(const std::string& characters)
{
    return {SimArg::Kind::text, 0, false, characters};
}

// Passes the two values on as they are, reversed or out of bounds, so that ordering and clamping
// are left to select itself.
std::vector<SimArg> range(double begin, double end)
{
    return {number(begin), number(end)};
}

class TextInputSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(TextInputSelection, FollowsEachCall)
{
    // A model for each case, so no selection carries over from another one.
    SimModel model;
    SimComponent& field = *model.findByNames("Login/userName");
    // Fatal on failure, because every later expectation counts from this starting text.
    ASSERT_EQ(model.callMethod(field, "setText", {text(GetParam().start)}).error, "");
    for (const Step& step : GetParam().steps) {
        // Names the failing step by its method and first argument. The emptiness check comes first
        // because front() on an empty vector is undefined.
        SCOPED_TRACE(step.method + " " + (step.args.empty() ? "" : step.args.front().value));
        // Only the presence of an error is compared, not its wording.
        EXPECT_EQ(model.callMethod(field, step.method, step.args).error.empty(), !step.refused);
        EXPECT_EQ(valueText(model.getProperty(field, "text").value), step.text);
        EXPECT_EQ(model.getProperty(field, "selectionBeginIndex").value->number, step.begin);
        EXPECT_EQ(model.getProperty(field, "selectionEndIndex").value->number, step.end);
    }
}

// In InputReplacesTheSelection, 3 to 7 covers "derl", so "won" + "DER" + "and" remains and the
// caret stands at 3 + 3 = 6. In CharactersBeyondAscii the text has 10 characters but 12 bytes, so
// an end of 99 is clamped to 10. The case name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Calls, TextInputSelection, testing::Values(
    SelectionCase{"Range", "wonderland", {{"select", range(3, 7), "wonderland", 3, 7}}},
    SelectionCase{"ReversedRange", "wonderland", {{"select", range(7, 3), "wonderland", 3, 7}}},
    SelectionCase{"NegativeBegin", "wonderland", {{"select", range(-2, 4), "wonderland", 0, 4}}},
    SelectionCase{"EndPastTheText", "wonderland", {{"select", range(4, 99), "wonderland", 4, 10}}},
    SelectionCase{"ReversedAndBothOutside", "wonderland", {{"select", range(2000000, -5), "wonderland", 0, 10}}},
    SelectionCase{"InputReplacesTheSelection", "wonderland",
                  {{"select", range(3, 7), "wonderland", 3, 7}, {"input", {text("DER")}, "wonDERand", 6, 6}}},
    SelectionCase{"InputAtTheCaret", "wonderland",
                  {{"select", range(3, 3), "wonderland", 3, 3}, {"input", {text("xy")}, "wonxyderland", 5, 5},
                   {"input", {text("z")}, "wonxyzderland", 6, 6}}},
    SelectionCase{"EmptyInputDeletesTheSelection", "wonderland",
                  {{"select", range(7, 3), "wonderland", 3, 7}, {"input", {text("")}, "wonand", 3, 3}}},
    SelectionCase{"SetTextAfterASelection", "wonderland",
                  {{"select", range(1, 4), "wonderland", 1, 4}, {"setText", {text("bob")}, "bob", 3, 3}}},
    // A key typed into the field goes where input's text goes.
    SelectionCase{"TypedKeyReplacesTheSelection", "wonderland",
                  {{"select", range(0, 3), "wonderland", 0, 3}, {"type", {number('W')}, "Wderland", 1, 1}}},
    SelectionCase{"BackspaceDeletesTheSelection", "wonderland",
                  {{"select", range(0, 3), "wonderland", 0, 3}, {"type", {number(8)}, "derland", 0, 0}}},
    SelectionCase{"BackspaceAtTheCaret", "wonderland",
                  {{"select", range(3, 3), "wonderland", 3, 3}, {"type", {number(8)}, "woderland", 2, 2},
                   {"select", range(0, 0), "woderland", 0, 0}, {"type", {number(8)}, "woderland", 0, 0}}},
    // Indexes count characters, as a script counts a text's length, not bytes of UTF-8.
    SelectionCase{"CharactersBeyondAscii", "caf\u00e9 cr\u00e8me",
                  {{"select", range(3, 99), "caf\u00e9 cr\u00e8me", 3, 10},
                   {"input", {text("e")}, "cafe", 4, 4}}},
    SelectionCase{"RefusedSelectKeepsTheSelection", "wonderland",
                  {{"select", range(1, 4), "wonderland", 1, 4},
                   {"select", {text("x"), number(2)}, "wonderland", 1, 4, true},
                   {"select", {number(2)}, "wonderland", 1, 4, true},
                   {"select", range(2.5, 3), "wonderland", 1, 4, true}}}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

} // namespace
