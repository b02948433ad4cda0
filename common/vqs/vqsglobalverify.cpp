// verify, assert, their Equal forms, isEqual and trace: a script's checks become the messages of a
// run, each naming the checked expression as the script's author wrote it.

#include "vqs/vqsglobal.h"
#include "vqs/vqserror.h"
#include "vqs/vqsinput.h"
#include "vqs/vqslexer.h"
#include "vqs/vqsparser.h"
#include "vqs/vqsrunreport.h"

#include <boost/algorithm/string/trim.hpp>

namespace Omrel::VQS {

namespace {

// Null when the parser is not a VqsParser; the messages then go without the source text of the
// argument.
const VqsLexerPosUnmanagedList* callArgsPos(VqsParserBase* parser)
{
    auto* own = dynamic_cast<VqsParser*>(parser);
    return own ? own->getCurCallArgsPos() : nullptr;
}

// The trimmed source text of the first argument of the current call.
std::wstring firstArgumentText(VqsParserBase* parser, const VqsLexerPosUnmanagedList& positions)
{
    // The static_cast relies on the caller having got the positions from callArgsPos, which yields
    // them only for a VqsParser. The list must hold at least two entries, as the text is cut
    // between the first two.
    auto* own = static_cast<VqsParser*>(parser);
    std::wstring text = own->getLexer()->getInputStream()->getContentRange(positions[0], positions[1]);
    boost::algorithm::trim(text);
    return text;
}

// Without a reporter the message is dropped. The position is a local that the link gets by
// pointer, taken from the token the parser stands at during the call.
void writeVerification(VqsParserBase* parser, const std::wstring& text)
{
    if (VqsRunReporter* link = getVqsRunReporter()) {
        const VqsLexerPosUnmanaged position(parser->tokenStartPosition());
        link->writeUserMessage(vmtVerification, text, &position);
    }
}

void registerError(const std::wstring& text)
{
    if (VqsRunReporter* link = getVqsRunReporter())
        link->registerError(text);
}

// Each comparison starts with its own empty visited set, which isEqualDeep fills for itself. An
// exception of the ExceptionBase family raised while comparing counts as "not equal" and does not
// end the script; other exceptions pass through.
bool deepEqual(VqsParserBase* parser, const VqsValue& a, const VqsValue& b)
{
    DeepCompareSet visited;
    try {
        return a.isEqualDeep(parser->getObserver(), b, visited);
    } catch (const Exceptions::ExceptionBase&) {
        return false;
    }
}

} // namespace

// The result starts with a blank because the caller puts "Verification" or "Assertion" before it.
// A failed verify(a > 1) gives " failed: a > 1", and with the message "too small" it gives "
// failed: too small". A passed check quotes the expression even when a message was given. With
// fewer than two positions the result is empty.
std::wstring getAssertOrVerifyMsg(VqsParserBase* parser, bool passed, const VqsValue& failMessage)
{
    const VqsLexerPosUnmanagedList* positions = callArgsPos(parser);
    if (!positions || positions->size() < 2)
        return std::wstring();
    if (!passed && !failMessage.isEmpty())
        return L" failed: " + failMessage.toString(parser);
    return (passed ? L" passed: " : L" failed: ") + firstArgumentText(parser, *positions);
}

VqsValue VqsGlobalImp::verify(VqsParserBase* parser, const VqsValue& argument, const VqsValue& failMessage)
{
    // Converted before the mode is tested, so analysis also gets the real truth value, though no
    // message.
    const bool passed = argument.toBool();
    if (parser->isAnalyseMode())
        return VqsValue(passed);
    const std::wstring message = L"Verification" + getAssertOrVerifyMsg(parser, passed, failMessage);
    if (passed)
        writeVerification(parser, message);
    else
        registerError(message);
    return VqsValue(passed);
}

VqsValue VqsGlobalImp::assert_(VqsParserBase* parser, const VqsValue& argument, const VqsValue& failMessage)
{
    const bool passed = argument.toBool();
    // Analysis takes the assertion as passed whatever the argument, so it neither registers an
    // error nor throws.
    if (parser->isAnalyseMode())
        return VqsValue(true);
    const std::wstring message = L"Assertion" + getAssertOrVerifyMsg(parser, passed, failMessage);
    if (passed) {
        writeVerification(parser, message);
        return VqsValue(true);
    }
    // Registered before the throw, so the failure is in the run's messages whatever becomes of the
    // exception.
    registerError(message);
    throwVqsAssertError(message);
}

VqsValue VqsGlobalImp::verifyEqual(VqsParserBase* parser, const VqsValue& actual, const VqsValue& expected)
{
    return verifyOrAssertEqual(parser, actual, expected, false);
}

VqsValue VqsGlobalImp::assertEqual(VqsParserBase* parser, const VqsValue& actual, const VqsValue& expected)
{
    return verifyOrAssertEqual(parser, actual, expected, true);
}

// isAssert picks the first word of the message and decides whether a failure throws once it is
// registered. With n holding 4, verifyEqual(n, 3) reports "Verification failed: n is not equal to
// expected value 3, it is actually equal to 4".
VqsValue VqsGlobalImp::verifyOrAssertEqual(VqsParserBase* parser, const VqsValue& actual, const VqsValue& expected,
                                           bool isAssert)
{
    if (parser->isAnalyseMode())
        return VqsValue(true);
    const bool equal = deepEqual(parser, actual, expected);
    std::wstring message = isAssert ? L"Assertion" : L"Verification";
    message += equal ? L" passed: " : L" failed: ";
    const VqsLexerPosUnmanagedList* positions = callArgsPos(parser);
    // With fewer than three positions the message leaves out both the expression and the expected
    // value.
    if (positions && positions->size() >= 3) {
        message += firstArgumentText(parser, *positions);
        message += equal ? L" is equal to " : L" is not equal to expected value ";
        message += expected.toPrintableString(2);
    }
    if (equal) {
        writeVerification(parser, message);
        return VqsValue(true);
    }
    // Only a failure shows the actual value; when the two are equal, the expected value already
    // tells it.
    message += L", it is actually equal to " + actual.toPrintableString(2);
    registerError(message);
    if (isAssert)
        throwVqsAssertError(message);
    return VqsValue(false);
}

VqsValue VqsGlobalImp::isEqual(VqsParserBase* parser, const VqsValue& argument1, const VqsValue& argument2)
{
    // No test for analysis is needed: nothing is reported, and a comparison that throws gives
    // false.
    return VqsValue(deepEqual(parser, argument1, argument2));
}

VqsValue VqsGlobalImp::trace(VqsParserBase* parser, const VqsValueVector& args)
{
    std::wstring text;
    // The blank goes before each argument but the first: 1 and "a" give "1 a", and no arguments
    // give an empty text.
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            text += L' ';
        text += args[i].toString(parser);
    }
    // The text is built and returned in both modes; analysis only holds back the message.
    if (!parser->isAnalyseMode()) {
        if (VqsRunReporter* link = getVqsRunReporter()) {
            const VqsLexerPosUnmanaged position(parser->tokenStartPosition());
            link->writeUserMessage(vmtTrace, text, &position);
        }
    }
    return VqsValue(text);
}

} // namespace Omrel::VQS
