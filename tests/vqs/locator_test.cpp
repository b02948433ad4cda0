// Locators built from the shipped class descriptions, by property lists and by "->": their parts,
// their text forms, the errors of building and composing, call tips, and analysis passes.

#include "locator_fixture.h"
#include "omrellib/_utf8.h"
#include "vqs/vqsanalyse.h"
#include "vqs/vqsarray.h"
#include "vqs/vqserrorregister.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace vqstest;

namespace {

// Scripts leave locators in global variables, and the tests then examine them from C++ through
// parts() and the printed text, or let the script itself compare them. LocatorTest loads the class
// descriptions beforehand, which is what lets a call such as FlexButton('x') build a locator
// instead of ending as an undefined function. Tables drive the tests of text, equality and errors;
// the others cover sharing and collection of parts, call tips and replacing all parts. An agent is
// linked for the analysis test alone, to show that it is not asked.
struct TextCase {
    const wchar_t* expression;
    const wchar_t* text;
};

// GoogleTest prints the parameter of a failed case with this. The wide text is converted because a
// narrow stream does not print it as characters.
std::ostream& operator<<(std::ostream& os, const TextCase& c)
{
    return os << Omrel::toUtf8(c.expression);
}

class LocatorText : public LocatorTest, public testing::WithParamInterface<TextCase> {};

// Serves two suites that read it differently. For LocatorBuildError the script is an expression
// that gets wrapped in a try block, and the message lacks the "TypeError: " in front; for
// ArrowError they are a whole script and the whole error text.
struct ErrorCase {
    const wchar_t* script;
    const wchar_t* message;
};

std::ostream& operator<<(std::ostream& os, const ErrorCase& c)
{
    return os << Omrel::toUtf8(c.script);
}

class LocatorBuildError : public LocatorTest, public testing::WithParamInterface<ErrorCase> {};

// Both sides are script expressions. They are pasted into two calls and so evaluated anew for the
// second, which means that equal results cannot come from comparing an object with itself.
struct EqualityCase {
    const wchar_t* left;
    const wchar_t* right;
    bool equal;
};

std::ostream& operator<<(std::ostream& os, const EqualityCase& c)
{
    return os << Omrel::toUtf8(c.left) << " vs " << Omrel::toUtf8(c.right);
}

class LocatorEquality : public LocatorTest, public testing::WithParamInterface<EqualityCase> {};
class ArrowError : public LocatorTest, public testing::WithParamInterface<ErrorCase> {};

} // namespace

TEST_P(LocatorText, Is)
{
    Interp s(L"var r = " + std::wstring(GetParam().expression) + L"; var t = \"\" + r;");
    s.run();
    EXPECT_EQ(s.global(L"r").getClass(), &vqsLocatorClass);
    EXPECT_EQ(s.global(L"r").toPrintableString(1), GetParam().text);
    // Text conversion in a running script gives the same form.
    EXPECT_EQ(s.str(L"t"), GetParam().text);
}

// A part with nothing but class name, name and perhaps an index prints as a call; a further
// property such as id turns it into the full list, with the names in sorted order. A class call
// stores its index as text, so 2 comes back as "2", while a property list keeps the number 3. A
// null class name prints as any.
INSTANTIATE_TEST_SUITE_P(Forms, LocatorText, testing::Values(
    TextCase{L"FlexButton(\"Login\")", L"FlexButton(\"Login\")"},
    TextCase{L"FlexButton('OK', 2)", L"FlexButton(\"OK\",\"2\")"},
    TextCase{L"FlexButton('OK', '2', 'ignored')", L"FlexButton(\"OK\",\"2\")"},
    TextCase{L"FlexButton('OK', null)", L"FlexButton(\"OK\")"},
    TextCase{L"FlexButton()", L"FlexButton(null)"},
    TextCase{L"FlexButton(/Log.*/)", L"FlexButton(/Log.*/)"},
    TextCase{L"FlexButton(/x/gi, 1)", L"FlexButton(/x/gi,\"1\")"},
    TextCase{L"FlexButton('say \"hi\"\\n')", L"FlexButton(\"say \\\"hi\\\"\\n\")"},
    TextCase{L"FlexPanel('Authors')->FlexButton('Close')", L"FlexPanel(\"Authors\")->FlexButton(\"Close\")"},
    TextCase{L"FlexPanel('A')->FlexPanel('B')->FlexButton('C', 3)",
             L"FlexPanel(\"A\")->FlexPanel(\"B\")->FlexButton(\"C\",\"3\")"},
    TextCase{L"FlexPanel('A')->(FlexPanel('B')->FlexButton('C'))",
             L"FlexPanel(\"A\")->FlexPanel(\"B\")->FlexButton(\"C\")"},
    TextCase{L"new Locator()", L""},
    TextCase{L"new Locator(null)", L""},
    TextCase{L"new Locator({})", L"new Locator({})"},
    TextCase{L"new Locator({label:'OK', automationName:'b'})", L"new Locator({automationName:\"b\",label:\"OK\"})"},
    TextCase{L"new Locator({automationName:/Log/, selected:true, rows:[1, 'x']})",
             L"new Locator({automationName:/Log/,rows:[1,\"x\"],selected:true})"},
    TextCase{L"new Locator({automationClassName:null, automationName:'Login'})", L"any(\"Login\")"},
    TextCase{L"new Locator({automationClassName:'FlexButton', automationName:'x', automationIndex:3})",
             L"FlexButton(\"x\",3)"},
    TextCase{L"new Locator({automationClassName:'FlexButton'})", L"FlexButton(null)"},
    TextCase{L"new Locator({automationClassName:'FlexButton', automationName:'x', id:'b1'})",
             L"new Locator({automationClassName:\"FlexButton\",automationName:\"x\",id:\"b1\"})"},
    TextCase{L"new Locator({a:1}).Locator({b:2})", L"new Locator({a:1})->new Locator({b:2})"},
    TextCase{L"FlexPanel('P')->new Locator({id:'ok'})", L"FlexPanel(\"P\")->new Locator({id:\"ok\"})"},
    // Names that are no identifiers are string literals, so the text builds the same part again.
    TextCase{L"new Locator({'a b':1, 'null':2, 'x:f(),y':3})", L"new Locator({\"a b\":1,\"null\":2,\"x:f(),y\":3})"},
    // A simple part is a call only where the call composes it, not where it would run a function.
    TextCase{L"new Locator({automationClassName:'Flex Button', automationName:'x', automationIndex:'2'})",
             L"new Locator({automationClassName:\"Flex Button\",automationIndex:\"2\",automationName:\"x\"})"},
    TextCase{L"new Locator({automationClassName:'new', automationName:'x'})",
             L"new Locator({automationClassName:\"new\",automationName:\"x\"})"},
    TextCase{L"new Locator({automationClassName:'filePutContents', automationName:'x'})",
             L"new Locator({automationClassName:\"filePutContents\",automationName:\"x\"})"},
    TextCase{L"new Locator({automationClassName:'trace', automationName:'x'})",
             L"new Locator({automationClassName:\"trace\",automationName:\"x\"})"},
    TextCase{L"new Locator({automationClassName:'Undescribed', automationName:'x'})", L"Undescribed(\"x\")"},
    TextCase{L"new Locator({automationClassName:7, automationName:'x'})",
             L"new Locator({automationClassName:7,automationName:\"x\"})"}));

TEST_F(LocatorTest, AddPartTakesTheTextsOfNameIndexAndClassAndReturnsNull)
{
    // The class comes last here, after name and index, although it is printed first. The number 2
    // is stored as the text "2".
    Interp s(L"var l = new Locator(); var r = l.addPart('Login', 2, 'FlexButton'); l.addPart(); var t = typeof l;");
    s.run();
    EXPECT_TRUE(s.global(L"r").isEmpty());
    EXPECT_EQ(s.str(L"t"), L"object");
    // Without arguments the name is the empty String and there is no class name: not a simple part.
    EXPECT_EQ(s.global(L"l").toPrintableString(1), L"FlexButton(\"Login\",\"2\")->new Locator({automationName:\"\"})");
}

TEST_F(LocatorTest, ADescribedClassCallMakesOneSimplePart)
{
    // If the script function won, r would be the number 1 and the class check in locatorOf() would
    // fail.
    Interp s(L"function FlexButton() { return 1; } var r = FlexButton('OK', 2);");
    s.run();
    // The class of the application under test hides the script function of its name.
    const VqsLocatorImp* locator = locatorOf(s.global(L"r"));
    ASSERT_EQ(locator->parts().size(), 1u);
    const VqsValue part = locator->parts()[0];
    EXPECT_EQ(part.getClass(), &vqsLocatorPartClass);
    EXPECT_TRUE(isSimpleLocatorPart(part));
    EXPECT_EQ(part.getProperty(nullptr, L"automationClassName").toString(nullptr), L"FlexButton");
    EXPECT_EQ(part.getProperty(nullptr, L"automationName").toString(nullptr), L"OK");
    // The printable form has quotes around text, so it tells the stored "2" from the number 2,
    // which toString() would not.
    EXPECT_EQ(part.getProperty(nullptr, L"automationIndex").toPrintableString(1), L"\"2\"");
}

TEST_F(LocatorTest, ANameThatNoClassDescribesIsAnUndefinedFunction)
{
    Interp s(L"var r = NoSuchComponent('x');");
    EXPECT_EQ(s.error(), L"undefined function NoSuchComponent");
}

TEST_F(LocatorTest, ComposingSharesThePartsAndChangesNeitherOperand)
{
    Interp s(L"var a = FlexPanel('A'); var b = FlexButton('B'); var c = a -> b; var d = c -> c;");
    s.run();
    const VqsLocatorImp* a = locatorOf(s.global(L"a"));
    const VqsLocatorImp* b = locatorOf(s.global(L"b"));
    const VqsLocatorImp* c = locatorOf(s.global(L"c"));
    ASSERT_EQ(a->parts().size(), 1u);
    ASSERT_EQ(b->parts().size(), 1u);
    ASSERT_EQ(c->parts().size(), 2u);
    // Composing copies references: c holds the very part objects of a and b, so a property changed
    // in a shared part shows in both locators.
    EXPECT_EQ(c->parts()[0].getImp(), a->parts()[0].getImp());
    EXPECT_EQ(c->parts()[1].getImp(), b->parts()[0].getImp());
    EXPECT_NE(s.global(L"c").getImp(), s.global(L"a").getImp());
    EXPECT_EQ(s.global(L"d").toPrintableString(1),
              L"FlexPanel(\"A\")->FlexButton(\"B\")->FlexPanel(\"A\")->FlexButton(\"B\")");
    // c was both operands of the last composition. It must still have two parts, so the four parts
    // of d have to be gathered in a new locator and not appended to the left operand.
    EXPECT_EQ(c->parts().size(), 2u);
}

TEST_F(LocatorTest, ThePartsOfALocatorOutliveItsOtherReferences)
{
    Interp s(L"var c = FlexPanel('A') -> FlexButton('B');");
    s.run();
    // The two operands were temporaries that no variable holds, so after the script their parts
    // are reachable through c alone. The collector has to find them by way of the locator.
    vqsComplexValueManager.GC();
    EXPECT_EQ(s.global(L"c").toPrintableString(1), L"FlexPanel(\"A\")->FlexButton(\"B\")");
}

// Regression: a locator's own property map is empty, so any two locators compared deeply equal and
// verifyEqual passed on different components.
TEST_P(LocatorEquality, ComparesTheParts)
{
    Interp s(L"var r = isEqual(" + std::wstring(GetParam().left) + L", " + GetParam().right + L");\n"
             L"var v = verifyEqual(" + GetParam().left + L", " + GetParam().right + L");");
    s.run();
    EXPECT_EQ(s.global(L"r").toBool(), GetParam().equal);
    EXPECT_EQ(s.global(L"v").toBool(), GetParam().equal);
}

// Class, name, index and number of parts all count, as do the values of a property list. An empty
// locator equals another one but not {}, tried from both sides because the result must not depend
// on which operand comes first. The last two rows reach locators inside an array and an object.
INSTANTIATE_TEST_SUITE_P(Cases, LocatorEquality, testing::Values(
    EqualityCase{L"FlexButton('OK')", L"FlexButton('OK')", true},
    EqualityCase{L"FlexButton('OK')", L"FlexButton('Cancel')", false},
    EqualityCase{L"FlexButton('OK')", L"FlexLabel('OK')", false},
    EqualityCase{L"FlexButton('OK', 1)", L"FlexButton('OK', 2)", false},
    EqualityCase{L"FlexPanel('P') -> FlexButton('OK')", L"FlexPanel('P') -> FlexButton('OK')", true},
    EqualityCase{L"FlexPanel('P') -> FlexButton('OK')", L"FlexButton('OK')", false},
    EqualityCase{L"FlexButton('OK')", L"FlexPanel('P') -> FlexButton('OK')", false},
    EqualityCase{L"new Locator({label: 'x'})", L"new Locator({label: 'x'})", true},
    EqualityCase{L"new Locator({label: 'x'})", L"new Locator({label: 'y'})", false},
    EqualityCase{L"new Locator()", L"new Locator()", true},
    EqualityCase{L"new Locator()", L"{}", false},
    EqualityCase{L"{}", L"new Locator()", false},
    EqualityCase{L"[FlexButton('a')]", L"[FlexButton('b')]", false},
    EqualityCase{L"{l: FlexButton('a')}", L"{l: FlexButton('a')}", true}));

// Regression: the parts were roots of the collector, so a part that led back to its locator kept
// both alive for good.
TEST_F(LocatorTest, ACycleThroughAPartIsCollected)
{
    // Garbage left by earlier tests has to go before the count; otherwise the later collection
    // could remove it and make the two numbers differ.
    vqsComplexValueManager.GC();
    int before = 0;
    for (VqsComplexValueImp* p = VqsComplexValueImp::first; p; p = p->next)
        ++before;
    {
        // Builds the cycle locator, part, x, locator: the part refers to x by ref, and x leads
        // back by back. Clearing both variables leaves nothing but the cycle itself. The block
        // ends the interpreter before the collection, so that its own objects do not count as
        // survivors.
        Interp s(L"var x = {}; var l = new Locator({ref: x}); x.back = l; l = null; x = null;");
        s.run();
    }
    vqsComplexValueManager.GC();
    int after = 0;
    for (VqsComplexValueImp* p = VqsComplexValueImp::first; p; p = p->next)
        ++after;
    EXPECT_EQ(after, before);
}

TEST_P(LocatorBuildError, IsACatchableTypeError)
{
    Interp s(L"var m = ''; try { var r = " + std::wstring(GetParam().script) +
             L"; } catch (e) { m = e.name + ': ' + e.message; }");
    s.run();
    EXPECT_EQ(s.str(L"m"), std::wstring(L"TypeError: ") + GetParam().message);
}

// A property list has to be a plain object: an array and a locator are refused although they are
// objects too, while null is accepted and gives no parts. The name of a class call may be text, a
// RegExp, null or absent. A number is refused there, though it is fine as the index.
INSTANTIATE_TEST_SUITE_P(Cases, LocatorBuildError, testing::Values(
    ErrorCase{L"new Locator(5)", L"propertyList must be of Object type"},
    ErrorCase{L"new Locator([1])", L"propertyList must be of Object type"},
    ErrorCase{L"new Locator('label')", L"propertyList must be of Object type"},
    ErrorCase{L"new Locator(FlexButton('x'))", L"propertyList must be of Object type"},
    ErrorCase{L"FlexButton(5)", L"Locator name must be a String or RegExp"},
    ErrorCase{L"FlexButton({label:'x'})", L"Locator name must be a String or RegExp"},
    ErrorCase{L"FlexButton(true, 1)", L"Locator name must be a String or RegExp"}));

TEST_P(ArrowError, EndsTheRun)
{
    Interp s(GetParam().script);
    EXPECT_EQ(s.error(), GetParam().message);
}

// The messages name => for both operators, so a script with -> gets the same text. A missing right
// operand is reported like one of the wrong type. In the last row the object has a click function
// of its own, which does not help: the left side of => has to be a locator.
INSTANTIATE_TEST_SUITE_P(Cases, ArrowError, testing::Values(
    ErrorCase{L"var a = FlexButton('a'); var r = a -> 5;", L"locator expression expected on the right of =>"},
    ErrorCase{L"var a = FlexButton('a'); var r = a -> null;", L"locator expression expected on the right of =>"},
    ErrorCase{L"var a = FlexButton('a'); var r = a -> {};", L"locator expression expected on the right of =>"},
    ErrorCase{L"var a = FlexButton('a'); var r = a -> ;", L"locator expression expected on the right of =>"},
    ErrorCase{L"var r = 5 -> FlexButton('a');", L"locator expression expected on the left of =>"},
    ErrorCase{L"var r = {} -> FlexButton('a');", L"locator expression expected on the left of =>"},
    ErrorCase{L"5 => click();", L"locator expression expected on the left of =>"},
    ErrorCase{L"var o = {click: function() { return 1; }}; o => click();",
              L"locator expression expected on the left of =>"}));

TEST_F(LocatorTest, AnArrowAfterTheExecutionOperatorIsNoComposition)
{
    // The "=>" part ends the level: the property is read, then the "->" is left to the statement.
    Interp s(L"var a = FlexButton('a'); var r = a => label -> FlexButton('b');");
    EXPECT_EQ(s.error(), L"; expected");
    // The recorded error shows that the read had already run when the parser met the second arrow:
    // a statement is evaluated while it is parsed, so a syntax error does not undo what came
    // before it.
    EXPECT_EQ(reporter.errors, std::vector<std::wstring>{L"Cannot get property label, Agent not connected"});
}

TEST_F(LocatorTest, AnalysisComposesWithoutOperandChecksAndSendsNothing)
{
    connectAgent();
    ErrorRegisterObserver observer;
    // In a normal run the second line would end the script at 5 -> b, as ArrowError shows.
    // Analysis has to go past it to reach the actions, reads and text conversions below.
    Interp s(L"var b = FlexPanel('P') -> FlexButton('Login');\n"
             L"var x = 5 -> b; var y = b -> 5;\n"
             L"var c = b => click(1); var l = b => label; b.select(); var m = b.enabled;\n"
             L"var t = b.toString(); var u = '' + b;",
             &observer);
    VqsAnalyseStruct analysis;
    s.parser.analyse(analysis);
    EXPECT_TRUE(observer.m_Errors.empty());
    EXPECT_TRUE(agent.requests.empty());
    EXPECT_TRUE(reporter.errors.empty());
    EXPECT_TRUE(reporter.actions.empty());
    EXPECT_TRUE(s.global(L"c").isEmpty());
    EXPECT_TRUE(s.global(L"l").isEmpty());
    EXPECT_TRUE(s.global(L"m").isEmpty());
    // In analysis a conversion yields the empty String and not the locator's text, whereas the
    // actions and reads above yield null.
    EXPECT_EQ(s.str(L"t"), L"");
    EXPECT_EQ(s.str(L"u"), L"");
    // A right operand that is no locator leaves the left one as it was.
    EXPECT_EQ(s.global(L"y").getClass(), &vqsLocatorClass);
}

TEST_F(LocatorTest, CallTipsComeFromTheLastPartsDescribedClassAndItsAncestors)
{
    // The last three have no described class to look in: e has no parts, the part of p names no
    // class, and the class named by u is in no description.
    Interp s(L"var b = FlexPanel('P') -> FlexButton('Login'); var e = new Locator();\n"
             L"var p = new Locator({label:'x'}); var u = new Locator({automationClassName:'Unknown'});");
    s.run();
    struct Case {
        const wchar_t* locator;
        const wchar_t* method;
        const wchar_t* signature; // null: no tip
    };
    const Case cases[] = {
        {L"b", L"click", L"click(ctrlKey,shiftKey,altKey)"},
        {L"b", L"setFocus", L"setFocus()"},
        {L"b", L"addPart", L"addPart(locator)"},
        {L"b", L"toString", L"toString()"},
        {L"b", L"scroll", nullptr},
        {L"b", L"nosuch", nullptr},
        {L"e", L"click", nullptr},
        {L"p", L"click", nullptr},
        {L"u", L"click", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Omrel::toUtf8(c.locator) + "." + Omrel::toUtf8(c.method));
        std::wstring signature, description;
        const bool found = s.global(c.locator).getMethodSignature(&s.parser, c.method, signature, description);
        EXPECT_EQ(found, c.signature != nullptr);
        if (c.signature) {
            EXPECT_EQ(signature, c.signature);
            EXPECT_FALSE(description.empty());
        }
    }
    EXPECT_TRUE(agent.requests.empty());
}

TEST_F(LocatorTest, CallTipsHoldTheDescriptionsWhileTheyAreReloaded)
{
    Interp s(L"var b = FlexButton('Login');");
    s.run();
    const VqsValue b = s.global(L"b");
    // Written by this thread while the reloader reads it, hence atomic. The thread holds it by
    // reference, so join() must come before the end of this scope. No ASSERT may stand between the
    // start and the join: its early return would destroy a running std::thread, which terminates
    // the program.
    std::atomic<bool> done{false};
    std::thread reloader([&] {
        const std::wstring data = (std::filesystem::path(VANQUIL_TEST_DATA) / ".." / ".." / "data").wstring();
        while (!done)
            vqsEnv.loadGlobal(data);
    });
    // A reload clears before it loads, so a look-up may find nothing; on a loaded machine every one
    // of the first thousands may fall in that gap, so the look-ups go on until one finds the method.
    int found = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Does at least 2000 look-ups and goes on past them while none has succeeded. The deadline of
    // 60 seconds bounds both, so a look-up that never succeeds fails the test instead of hanging
    // it.
    for (int i = 0; (i < 2000 || found == 0) && std::chrono::steady_clock::now() < deadline; ++i) {
        std::wstring signature, description;
        if (b.getMethodSignature(&s.parser, L"setFocus", signature, description)) {
            // A hit must give the whole text even if a reload begins in the middle of the look-up.
            EXPECT_EQ(signature, L"setFocus()");
            ++found;
        }
    }
    done = true;
    reloader.join();
    EXPECT_GT(found, 0);
}

TEST_F(LocatorTest, SetAllPartsKeepsOnlyThePartsBelowTheLength)
{
    Interp s(L"var p = FlexPanel('P'); var b = FlexButton('B');\n"
             L"var l = new Locator({x:1});");
    s.run();
    const VqsValue panel = locatorOf(s.global(L"p"))->parts()[0];
    const VqsValue button = locatorOf(s.global(L"b"))->parts()[0];
    // The agent link's decoder hands an array; any object with elements and a length will do.
    const VqsValue parts = VqsObjectClass::constructorFuncImp();
    parts.setProperty(nullptr, L"0", VqsValue(5));
    parts.setProperty(nullptr, L"2", panel);
    parts.setProperty(nullptr, L"3", VqsValue());
    parts.setProperty(nullptr, L"4", button);
    parts.setProperty(nullptr, L"5", panel);
    // 5.7 counts as 5, so the indexes 0 to 4 are looked at and the panel at 5 stays out. Of these,
    // 0 is a number, 1 a hole and 3 null, which leaves the panel at 2 and the button at 4.
    parts.setProperty(nullptr, L"length", VqsValue(5.7));
    VqsLocatorImp* locator = locatorOf(s.global(L"l"));
    // Holes and values that are no parts are left out; the old parts go.
    locator->setAllParts(parts);
    EXPECT_EQ(s.global(L"l").toPrintableString(1), L"FlexPanel(\"P\")->FlexButton(\"B\")");

    // A length far beyond the elements there are ends at the last of them.
    parts.setProperty(nullptr, L"length", VqsValue(1e9));
    // Index 5 now lies below the length, so its panel joins the two parts found before. The count
    // is 3 and not 5, which shows that the call replaces the list instead of adding to it.
    locator->setAllParts(parts);
    EXPECT_EQ(locator->parts().size(), 3u);

    // A length given as text is an error and is not converted, even though it spells a number.
    parts.setProperty(nullptr, L"length", VqsValue(L"2"));
    EXPECT_EQ(scriptErrorOf([&] { locator->setAllParts(parts); }), L"TypeError: Invalid conversion");
}

TEST_F(LocatorTest, SetAllPartsWithAnotherPropertyAndAHugeLengthEndsAtOnce)
{
    Interp s(L"var b = FlexButton('B'); var l = new Locator({x:1});");
    s.run();
    // The length is the agent's word: a walk up to it would take minutes.
    const VqsValue parts = VqsArrayImp::createFromVector({locatorOf(s.global(L"b"))->parts()[0]});
    // The extra property makes the array hold more properties than elements. A walk that stopped
    // only after meeting as many elements as there are properties would therefore go on to the
    // huge length; the end has to come from the indexes that exist.
    parts.setProperty(nullptr, L"source", VqsValue(L"agent"));
    parts.setProperty(nullptr, L"length", VqsValue(2147483647));
    VqsLocatorImp* locator = locatorOf(s.global(L"l"));
    locator->setAllParts(parts);
    EXPECT_EQ(s.global(L"l").toPrintableString(1), L"FlexButton(\"B\")");
}
