// The record generator's texts, case by case: actions, property checks and checks of table data.

#include "recordgen_fixture.h"

#include "omrellib/_utf8.h"

#include <functional>

using namespace vqstest;

namespace {

// Feeds recorded events to the three generators and compares the whole result, text or error, with
// one expected string. The rows of the three tables pass through a single test body, which builds
// the event, hands it to generated() and then checks that the agent got no request. Since
// generated() turns both kinds of exception into text, good and failing events can stand in the
// same table. The last test is separate because its four checks share values that grow a
// hundredfold per level.
struct GenCase {
    const char* name;
    Generator generate;
    // A function and not a finished value, because the tables are evaluated when the tests are
    // registered, before any SetUp has run. The event's locators and objects are thus built inside
    // the test, with the fixture ready.
    std::function<VqsValue()> event;
    std::wstring expected; // the text, or "error: " and the message
};

// gtest prints a failing parameter through this operator; without it the struct would appear as
// raw bytes. The tests themselves are numbered, so this is where a case's name shows up.
std::ostream& operator<<(std::ostream& os, const GenCase& c)
{
    return os << c.name;
}

// The three tables share this fixture, and each row runs as a test of its own with its own SetUp.
class RecordGenText : public RecordGenTest, public testing::WithParamInterface<GenCase> {};

// An exception that generated() does not catch fails the row, so an expected error has to be a
// script error or an ExceptionBase.
TEST_P(RecordGenText, Is)
{
    const std::wstring text = generated(GetParam().generate, GetParam().event());
    // A mismatch does not stop the test, so the check for requests below still runs.
    EXPECT_EQ(text, GetParam().expected) << Omrel::toUtf8(text);
    // Values from the agent are read as data: no locator in them asks it anything.
    EXPECT_TRUE(agent.requests.empty());
}

// The text of the fixture's button(), which starts nearly every expected string. In L +
// L"=>click();" the first L is this variable and the second, directly before the quote, is the
// wide literal prefix.
const std::wstring L = L"FlexButton(\"OK\")";
// The class name in front shows that this is a script error: generated() adds it for those alone.
// The two messages below have none and so must come from an ExceptionBase.
const std::wstring invalidConversion = L"error: TypeError: Invalid conversion";
const std::wstring noComponent =
    L"error: The recorded step names no component: its \"locator\" is not a Locator with parts";

// The name must be passed as the message shows it, already escaped: a line feed in the recorded
// name is given here as a backslash and an n.
std::wstring badName(const std::wstring& what, const std::wstring& quotedName)
{
    return L"error: The recorded " + what + L" name \"" + quotedName + L"\" is not an identifier";
}

// Element 0 is 1, and the literal's property sits beside it. The expected [1] shows that the
// property replaces the value on a plain object but not on an array.
VqsValue arrayWithConstLiteral()
{
    const VqsValue array = arr({VqsValue(1)});
    array.setProperty(nullptr, constLiteralProp, VqsValue(L"f()"));
    return array;
}

// Counts the objects around the number: objectsNested(3) is {a:{a:{a:1}}}. As an argument, six
// levels print five times "a:" and then {...}, because the contents of the sixth level are cut.
VqsValue objectsNested(int levels)
{
    VqsValue nested(1);
    for (int i = 0; i < levels; ++i)
        nested = obj({{L"a", nested}});
    return nested;
}

// Two elements remain, at indexes 0 and 2. The number of arguments is held to two, so indexes 0
// and 1 are written, the hole as null, and "c" does not appear.
VqsValue holedArgs()
{
    const VqsValue args = arr({VqsValue(L"a"), VqsValue(), VqsValue(L"c")});
    args.deleteProperty(nullptr, L"1");
    return args;
}

// An action becomes locator=>method(arguments); with no line end. Constant literals go in
// unquoted, and an empty one removes the comma before it only in last place. A wrong args value,
// method name or locator fails the whole step, so no partial text comes out. The claimed lengths
// of 2000000000 check that loops are bounded by the elements held, not by what the event says.
INSTANTIATE_TEST_SUITE_P(Actions, RecordGenText, testing::Values(
    GenCase{"NoArguments", genRecordText, [] { return action(L"click", arr({})); }, L + L"=>click();"},
    GenCase{"ArgumentsOfEveryKind", genRecordText,
            [] {
                // The object prints "a b" before x although x was put in first, and quotes it
                // because it is not an identifier. Properties are separated by a comma and a
                // blank, array elements and arguments by a comma alone.
                return action(L"select", arr({VqsValue(L"a"), VqsValue(-1.5), VqsValue(true), VqsValue(),
                                              obj({{L"x", VqsValue(1)}, {L"a b", VqsValue(2)}}),
                                              arr({VqsValue(1), VqsValue(L"x")}),
                                              simpleLocator(L"FlexPanel", VqsValue(L"P"))}));
            },
            L + L"=>select(\"a\",-1.5,true,null,{\"a b\":2, x:1},[1,\"x\"],FlexPanel(\"P\"));"},
    GenCase{"ConstantLiteralOnAPlainObjectIsItsText", genRecordText,
            [] { return action(L"select", arr({constLiteral(L"comp=>selectedIndex + 1"), VqsValue(2)})); },
            L + L"=>select(comp=>selectedIndex + 1,2);"},
    GenCase{"ConstantLiteralOfANumber", genRecordText,
            [] { return action(L"select", arr({obj({{constLiteralProp, VqsValue(7)}})})); }, L + L"=>select(7);"},
    GenCase{"ConstantLiteralOnAnArrayIsPrinted", genRecordText,
            [] { return action(L"select", arr({arrayWithConstLiteral()})); }, L + L"=>select([1]);"},
    GenCase{"ConstantLiteralOnALocatorIsPrinted", genRecordText,
            [] { return action(L"drag", arr({simpleLocator(L"FlexPanel", VqsValue(L"f()"))})); },
            L + L"=>drag(FlexPanel(\"f()\"));"},
    GenCase{"EmptyLastArgumentTakesItsCommaAlong", genRecordText,
            [] { return action(L"m", arr({VqsValue(L"a"), VqsValue(L"b"), constLiteral(L"")})); },
            L + L"=>m(\"a\",\"b\");"},
    GenCase{"EmptyOnlyArgument", genRecordText, [] { return action(L"m", arr({constLiteral(L"")})); }, L + L"=>m();"},
    GenCase{"EmptyMiddleArgumentLeavesTwoCommas", genRecordText,
            [] { return action(L"m", arr({VqsValue(L"a"), constLiteral(L""), VqsValue(L"c")})); },
            L + L"=>m(\"a\",,\"c\");"},
    GenCase{"WithoutArgs", genRecordText,
            [] { return obj({{L"locator", button()}, {L"method", VqsValue(L"click")}}); }, invalidConversion},
    GenCase{"ArgsLengthThatIsText", genRecordText, [] { return action(L"m", obj({{L"length", VqsValue(L"1")}})); },
            invalidConversion},
    GenCase{"ArgsThatIsALocator", genRecordText, [] { return action(L"m", button()); }, invalidConversion},
    GenCase{"QuoteBackslashLineFeedAndTab", genRecordText,
            [] { return action(L"input", arr({VqsValue(L"\"\\\n\t")})); }, L + L"=>input(\"\\\"\\\\\\n\\u0009\");"},
    GenCase{"ArraysSixDeep", genRecordText, [] { return action(L"m", arr({nestedArrays(6, VqsValue(L"x"))})); },
            L + L"=>m([[[[[[...]]]]]]);"},
    GenCase{"ObjectsSixDeep", genRecordText, [] { return action(L"m", arr({objectsNested(6)})); },
            L + L"=>m({a:{a:{a:{a:{a:{...}}}}}});"},
    GenCase{"HugeArgsLengthEndsAtOnce", genRecordText,
            [] { return action(L"m", arrayClaiming(2000000000, {VqsValue(1), VqsValue(2), VqsValue(3)})); },
            L + L"=>m(1,2,3);"},
    GenCase{"HugeLengthOfANestedArrayEndsAtOnce", genRecordText,
            [] { return action(L"m", arr({arrayClaiming(2000000000, {VqsValue(1), VqsValue(2)})})); },
            L + L"=>m([1,2]);"},
    GenCase{"ArgsWithAHoleCountNoMoreThanTheElementsHeld", genRecordText, [] { return action(L"m", holedArgs()); },
            L + L"=>m(\"a\",null);"},
    GenCase{"MethodPath", genRecordText, [] { return action(L"list.select", arr({})); }, L + L"=>list.select();"},
    GenCase{"MissingMethod", genRecordText, [] { return obj({{L"locator", button()}, {L"args", arr({})}}); },
            badName(L"method", L"")},
    GenCase{"MethodWithABlank", genRecordText, [] { return action(L"a b", arr({})); }, badName(L"method", L"a b")},
    GenCase{"MethodThatIsAKeyword", genRecordText, [] { return action(L"new", arr({})); }, badName(L"method", L"new")},
    GenCase{"MethodThatCallsAnother", genRecordText, [] { return action(L"x();f", arr({})); },
            badName(L"method", L"x();f")},
    GenCase{"MethodPathWithAnEmptyPart", genRecordText, [] { return action(L"a.", arr({})); },
            badName(L"method", L"a.")},
    GenCase{"WithoutLocator", genRecordText, [] { return obj({{L"method", VqsValue(L"m")}, {L"args", arr({})}}); },
            noComponent},
    GenCase{"LocatorThatIsText", genRecordText,
            [] { return obj({{L"locator", VqsValue(L"f()")}, {L"method", VqsValue(L"m")}, {L"args", arr({})}}); },
            noComponent},
    GenCase{"LocatorWithoutParts", genRecordText,
            [] {
                // This value is a real Locator that nothing has been joined to, so testing its
                // type is not enough: it must also have parts.
                return obj({{L"locator", VqsLocatorClass::constructorFuncImp()}, {L"method", VqsValue(L"m")},
                            {L"args", arr({})}});
            },
            noComponent},
    GenCase{"EventThatIsALocator", genRecordText, [] { return button(); }, noComponent}));

// The number of checks picks the form. None gives an empty text, and the locator is not even asked
// for; one puts the locator straight into the call; two or more store it in comp first and then
// write a line for each check. Every line ends in a carriage return and a line feed.
INSTANTIATE_TEST_SUITE_P(Verifications, RecordGenText, testing::Values(
    GenCase{"NoProperties", genVerifyText, [] { return verification({}); }, L""},
    GenCase{"NoPropertiesAndNoLocator", genVerifyText, [] { return obj({{L"propList", arr({})}}); }, L""},
    GenCase{"OneProperty", genVerifyText, [] { return verification({checkedProperty(L"text", VqsValue(L"x"))}); },
            L"verifyEqual(" + L + L"=>text,\"x\");\r\n"},
    GenCase{"NamesOfFourAndSevenCharacters", genVerifyText,
            [] {
                // Name, comma and blanks together fill ten characters so that the values line up:
                // "name," takes five blanks and "enabled," two.
                return verification({checkedProperty(L"name", VqsValue(L"n")),
                                     checkedProperty(L"enabled", VqsValue(true))});
            },
            L"var comp = " + L + L";\r\nverifyEqual(comp=>name,     \"n\");\r\nverifyEqual(comp=>enabled,  true);\r\n"},
    GenCase{"NamesOfEightNineAndTenCharacters", genVerifyText,
            [] {
                // The width is fixed and does not follow the longest name. "selected," plus one
                // blank is exactly ten; the longer names still keep one blank, so their values
                // start one and two characters further right.
                return verification({checkedProperty(L"selected", VqsValue(1)),
                                     checkedProperty(L"selection", VqsValue(2)),
                                     checkedProperty(L"selectable", VqsValue(3))});
            },
            L"var comp = " + L + L";\r\nverifyEqual(comp=>selected, 1);\r\nverifyEqual(comp=>selection, 2);\r\n"
            L"verifyEqual(comp=>selectable, 3);\r\n"},
    GenCase{"ConstantLiteralValue", genVerifyText,
            [] { return verification({checkedProperty(L"text", constLiteral(L"getProjectGlobal(\"t\")"))}); },
            L"verifyEqual(" + L + L"=>text,getProjectGlobal(\"t\"));\r\n"},
    GenCase{"PropertyPath", genVerifyText,
            [] { return verification({checkedProperty(L"automationTabularData.firstVisibleRow", VqsValue(0))}); },
            L"verifyEqual(" + L + L"=>automationTabularData.firstVisibleRow,0);\r\n"},
    GenCase{"HugePropListLengthEndsAtOnce", genVerifyText,
            [] {
                // The one-line form is expected, so the form too is chosen by the one check held
                // and not by the claimed length.
                return obj({{L"locator", button()},
                            {L"propList", arrayClaiming(2000000000, {checkedProperty(L"text", VqsValue(1))})}});
            },
            L"verifyEqual(" + L + L"=>text,1);\r\n"},
    GenCase{"WithoutPropList", genVerifyText, [] { return obj({{L"locator", button()}}); }, invalidConversion},
    GenCase{"PropertyWithoutName", genVerifyText, [] { return verification({obj({{L"value", VqsValue(1)}})}); },
            badName(L"property", L"")},
    GenCase{"PropertyNameThatIsAKeyword", genVerifyText,
            [] { return verification({checkedProperty(L"null", VqsValue(1))}); }, badName(L"property", L"null")},
    GenCase{"PropertyNameThatBreaksTheLine", genVerifyText,
            [] { return verification({checkedProperty(L"a,1);\nf(", VqsValue(1))}); },
            badName(L"property", L"a,1);\\nf(")},
    GenCase{"CheckedPropertyThatIsALocator", genVerifyText, [] { return verification({button()}); },
            badName(L"property", L"")},
    GenCase{"CheckWithoutLocator", genVerifyText,
            [] { return obj({{L"propList", arr({checkedProperty(L"text", VqsValue(1))})}}); }, noComponent}));

// Ends inside the open call, so each case adds the row arguments and the closing bracket. It is
// built from L at start-up and must stay below it in this file.
const std::wstring tabularStart = L"var comp = " + L + L";\r\nverifyEqual(comp=>getTabularData(";

// Mode 2 passes comp's first and last visible row as expressions that the script evaluates, mode 3
// passes the event's fromRow and toRow or 0 where they are absent, and another or no mode passes
// nothing. Rows after the first are indented by one blank to stand under it. Nesting is cut sooner
// than in an action's arguments: at the fourth level, counting the row itself as the first.
INSTANTIATE_TEST_SUITE_P(TabularVerifications, RecordGenText, testing::Values(
    GenCase{"VisibleRowsWithoutRows", genTabularVerifyText, [] { return tabularCheck(VqsValue(2), {}); },
            tabularStart + L"comp=>automationTabularData.firstVisibleRow,comp=>automationTabularData.lastVisibleRow),"
                           L"\r\n[]);\r\n"},
    GenCase{"RowRange", genTabularVerifyText,
            [] {
                // Three rows against a range of 2 to 5, which would span four: the range is
                // written as recorded and not worked out from the rows.
                const VqsValue event = tabularCheck(VqsValue(3), {arr({VqsValue(1), VqsValue(L"a")}),
                                                                  arr({VqsValue(2), VqsValue(L"b")}),
                                                                  arr({VqsValue(3), VqsValue()})});
                // tabularCheck() sets no range, so it is added here. The const covers only the
                // handle; the object behind it can still be changed.
                event.setProperty(nullptr, L"fromRow", VqsValue(2));
                event.setProperty(nullptr, L"toRow", VqsValue(5));
                return event;
            },
            tabularStart + L"2,5),\r\n[[1,\"a\"],\r\n [2,\"b\"],\r\n [3,null]]);\r\n"},
    GenCase{"RowRangeWithoutRows", genTabularVerifyText, [] { return tabularCheck(VqsValue(3), {}); },
            tabularStart + L"0,0),\r\n[]);\r\n"},
    GenCase{"OtherMode", genTabularVerifyText, [] { return tabularCheck(VqsValue(1), {arr({VqsValue(1)})}); },
            tabularStart + L"),\r\n[[1]]);\r\n"},
    GenCase{"WithoutMode", genTabularVerifyText,
            [] { return obj({{L"locator", button()}, {L"values", arr({arr({VqsValue(1)})})}}); },
            tabularStart + L"),\r\n[[1]]);\r\n"},
    GenCase{"ContainersFourDeepInARow", genTabularVerifyText,
            [] { return tabularCheck(VqsValue(1), {nestedArrays(4, VqsValue(L"x")), arr({objectsNested(3)})}); },
            tabularStart + L"),\r\n[[[[[...]]]],\r\n [{a:{a:{...}}}]]);\r\n"},
    GenCase{"HugeRowCountEndsAtOnce", genTabularVerifyText,
            [] {
                // Built by hand because tabularCheck() makes its own array with a true length. It
                // also leaves out the mode, hence the empty argument list.
                return obj({{L"locator", button()},
                            {L"values", arrayClaiming(2000000000, {arr({VqsValue(1)}), arr({VqsValue(2)})})}});
            },
            tabularStart + L"),\r\n[[1],\r\n [2]]);\r\n"},
    GenCase{"WithoutValues", genTabularVerifyText, [] { return obj({{L"locator", button()}}); }, invalidConversion},
    GenCase{"TabularCheckWithoutLocator", genTabularVerifyText, [] { return obj({{L"values", arr({})}}); },
            noComponent}));

// The limit has to stop the writing while it is under way, since the full text of the deepest
// value could not be held in memory.
TEST_F(RecordGenTest, AValueThatWouldPrintWithoutEndIsAnErrorAndNoText)
{
    // Each level holds the one below a hundred times, as an agent's payload can name one object
    // again and again for a byte or two each.
    std::vector<VqsValue> levels{arr({VqsValue(std::wstring(1000, L'x'))})};
    // Leaves levels[0] to levels[4]. Printed, levels[0] is 1,004 characters, and levels[1] is a
    // hundred of those with 99 commas and two brackets, 100,501 in all.
    for (int depth = 0; depth < 4; ++depth)
        levels.push_back(arr(std::vector<VqsValue>(100, levels.back())));
    const std::wstring tooLarge = L"error: The value is too large to be written as script text (more than 4194304 "
                                  L"characters or elements)";
    // Five arrays deep, one short of the depth at which an argument is cut, so only the size limit
    // can end it. In full it would be about a hundred thousand million characters.
    EXPECT_EQ(generated(genRecordText, action(L"m", arr({levels[4]}))), tooLarge);
    // Each argument, check or row within bounds, but a hundred of them too long a text.
    const std::vector<VqsValue> many(100, levels[1]);
    // The size is added up over the whole text: 41 arguments of 100,501 characters still fit under
    // 4194304, the 42nd goes beyond it.
    EXPECT_EQ(generated(genRecordText, action(L"m", arr(many))), tooLarge);
    // Rows of two levels stay clear of the cut at the fourth, so here too the size decides.
    EXPECT_EQ(generated(genTabularVerifyText, tabularCheck(VqsValue(1), many)), tooLarge);
    // The same name a hundred times is no error in itself. The result is the message alone, with
    // none of the lines for the earlier checks.
    EXPECT_EQ(generated(genVerifyText, verification(std::vector<VqsValue>(100, checkedProperty(L"p", levels[1])))),
              tooLarge);
}

} // namespace
