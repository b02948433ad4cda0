/*
 * Checks how a native error becomes a script error: a throwVqs function raises a VqsThrowSignal
 * that carries an error object, the message text and a source position. The tests get hold of the
 * signal through caught() and inspect its parts. The position depends on the parser made current
 * for the thread by a RunningScope, so that test sets up parsers and a second thread.
 */
#include "vqs/vqserror.h"
#include "vqs/vqssignals.h"
#include "vqs/vqsstring.h"

#include "test_parser.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Omrel::VQS;

namespace {

// Returns the signal by value so that it outlives the catch block. If raise returns normally, the
// failure is recorded and an empty signal comes back, which lets the calling test go on.
// Exceptions of another type pass through to the test.
VqsThrowSignal caught(void (*raise)(const std::wstring&), const std::wstring& message)
{
    try {
        raise(message);
    } catch (const VqsThrowSignal& signal) {
        return signal;
    }
    ADD_FAILURE() << "nothing raised";
    return VqsThrowSignal(nullptr, VqsValue(), {});
}

} // namespace

TEST(ScriptErrors, RaiseFunctionsMakeErrorObjects)
{
    struct Case {
        void (*raise)(const std::wstring&);
        const wchar_t* name;
        const VqsClassRTI* cls;
    } cases[] = {
        {throwVqsError, L"Error", &vqsErrorClass},
        {throwVqsSyntaxError, L"SyntaxError", &vqsSyntaxErrorClass},
        {throwVqsRangeError, L"RangeError", &vqsRangeErrorClass},
        {throwVqsReferenceError, L"ReferenceError", &vqsReferenceErrorClass},
        {throwVqsTypeError, L"TypeError", &vqsTypeErrorClass},
        {throwVqsAssertError, L"AssertError", &vqsAssertErrorClass},
    };
    for (const Case& c : cases) {
        const VqsThrowSignal signal = caught(c.raise, L"went wrong");
        EXPECT_EQ(signal.message, L"went wrong");
        EXPECT_EQ(signal.value.getClass(), c.cls);
        EXPECT_EQ(signal.value.getProperty(nullptr, L"name").toString(nullptr), c.name);
        EXPECT_EQ(signal.value.getProperty(nullptr, L"message").getClass(), &vqsStringClass);
        // Plain conversion gives only the generic object text; the message and name show up in the
        // printable form checked next.
        EXPECT_EQ(signal.value.toString(nullptr), L"Object");
        EXPECT_EQ(signal.value.toPrintableString(1),
                  std::wstring(L"{message:\"went wrong\", name:\"") + c.name + L"\"}");
    }
}

TEST(ScriptErrors, ConstructorMethodsAreNamedAfterTheirClass)
{
    const VqsThrowSignal signal = caught(throwVqsSyntaxError, L"m");
    // The constructor is found only under the object's own class name, so a SyntaxError has no
    // method called Error.
    EXPECT_FALSE(signal.value.hasMethod(L"Error"));
    EXPECT_TRUE(signal.value.hasMethod(L"toString"));
    EXPECT_FALSE(signal.value.hasMethod(L"Object"));
    // Calling the constructor on an existing object sets its message anew: "m" becomes "again".
    signal.value.callMethod(nullptr, L"SyntaxError", {VqsValue(L"again")});
    EXPECT_EQ(signal.value.getProperty(nullptr, L"message").toString(nullptr), L"again");
    std::wstring signature, description;
    ASSERT_TRUE(signal.value.getMethodSignature(nullptr, L"SyntaxError", signature, description));
    EXPECT_EQ(signature, L"new SyntaxError(message)");
    EXPECT_EQ(description, L"Creates a new SyntaxError object.");
    const VqsValue plain = VqsErrorClass::constructorFuncImp();
    // A default-constructed value as argument yields an empty message, not a textual form of the
    // missing value.
    plain.callMethod(nullptr, L"Error", {VqsValue()});
    EXPECT_EQ(plain.getProperty(nullptr, L"message").toString(nullptr), L"");
}

TEST(ScriptErrors, PositionComesFromTheParserRunningOnThisThread)
{
    // No RunningScope exists on this thread yet, so the position is an empty file name and offset
    // 0.
    EXPECT_EQ(caught(throwVqsTypeError, L"x").pos.m_FileName, L"");
    EXPECT_EQ(caught(throwVqsTypeError, L"x").pos.m_Offset, 0);

    TestParser scriptParser;
    TestParser analysisParser;
    analysisParser.position = {7, L"edited.vqs"};
    // From here to the end of the test scriptParser is the current parser of this thread. Its
    // position is left at the TestParser default, offset 42 in script.vqs.
    VqsParserBase::RunningScope running(&scriptParser);
    const VqsThrowSignal signal = caught(throwVqsError, L"x");
    EXPECT_EQ(signal.pos.m_Offset, 42);
    EXPECT_EQ(signal.pos.m_FileName, L"script.vqs");
    EXPECT_EQ(static_cast<VqsErrorImp*>(signal.value.getImp())->m_ErrorPos.m_Offset, 42);

    // Another thread sees its own parser, or none.
    VqsLexerPosBase other{-1, L"unset"};
    // The start values match neither expected result, so a position that was never assigned fails
    // the checks.
    VqsLexerPosBase none{-1, L"unset"};
    // The new thread begins without a parser although the scope on the main thread is still open.
    // Joining before the checks makes both positions safe to read here.
    std::thread([&] {
        none = caught(throwVqsError, L"y").pos;
        VqsParserBase::RunningScope analysing(&analysisParser);
        other = caught(throwVqsError, L"y").pos;
    }).join();
    EXPECT_EQ(none.m_FileName, L"");
    EXPECT_EQ(other.m_Offset, 7);
    EXPECT_EQ(other.m_FileName, L"edited.vqs");
}

TEST(ScriptErrors, ThrowSignalMessageOfOtherValues)
{
    EXPECT_EQ(VqsThrowSignal(nullptr, VqsValue(5), {}).message, L"5");
    EXPECT_EQ(VqsThrowSignal(nullptr, VqsValue(L"text"), {}).message, L"text");
    EXPECT_EQ(VqsThrowSignal(nullptr, VqsValue(), {}).message, L"");
    const VqsValue error = VqsErrorClass::constructorFuncImp();
    // The signal converts the message property to text, so the number 3 arrives as "3".
    error.setProperty(nullptr, L"message", VqsValue(3));
    EXPECT_EQ(VqsThrowSignal(nullptr, error, {}).message, L"3");
    EXPECT_EQ(VqsBreakSignal().message, L"");
}

TEST(ScriptErrors, InitPosCopiesAPosition)
{
    const VqsValue error = VqsErrorClass::constructorFuncImp();
    auto* imp = static_cast<VqsErrorImp*>(error.getImp());
    imp->initPos({12, L"f.vqs"});
    EXPECT_EQ(imp->m_ErrorPos.m_Offset, 12);
    EXPECT_EQ(imp->m_ErrorPos.m_FileName, L"f.vqs");
}
