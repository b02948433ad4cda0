/*
 * Decodes a request's payload and copies what its command needs into a SimRequest, so the model
 * does not handle script values. readRequest takes the locator first, whatever the command, and
 * then the members that belong to that command. The small helpers let a member be looked up
 * without first testing what holds it. The first bad locator part ends the reading with a reason,
 * and the request is then only partly filled. The model's later comparisons go through
 * SimMatcher::matches, which follows the choice between text and pattern made here.
 */
#include "simrequest.h"

#include "omrellib/_utf8.h"
#include "vqagentcmd.h"
#include "vqs/vqsobject.h"
#include "vqs/vqsregexp.h"
#include "vqs/vqsstring.h"

#include <cmath>
#include <cstdio>

using Omrel::VQS::VqsValue;

namespace {

std::string text(const VqsValue& value)
{
    return Omrel::toUtf8(value.toString(nullptr));
}

VqsValue property(const VqsValue& value, const wchar_t* name)
{
    // A value that is no object gives an empty VqsValue, so lookups can be chained on a payload of
    // the wrong shape.
    return value.isObject() ? value.getProperty(nullptr, name) : VqsValue();
}

SimArg argOf(const VqsValue& value)
{
    SimArg arg;
    // An empty value keeps Kind::null and an empty text.
    if (value.isEmpty())
        return arg;
    if (value.isNumericType()) {
        arg.kind = SimArg::Kind::number;
        arg.number = value.toNumber();
        arg.value = formatNumber(arg.number);
    } else if (value.getType() == Omrel::VQS::vtBool) {
        arg.kind = SimArg::Kind::boolean;
        arg.flag = value.toBool();
        arg.value = arg.flag ? "true" : "false";
    } else {
        // Whatever is neither number nor boolean becomes text, objects included, through their
        // string form.
        arg.kind = SimArg::Kind::text;
        arg.value = text(value);
    }
    return arg;
}

// The elements of an array value, which the codec gives as an object with "0", "1", ... and "length".
std::vector<VqsValue> elements(const VqsValue& array)
{
    std::vector<VqsValue> items;
    const int count = property(array, L"length").toInt32();
    for (int i = 0; i < count; ++i)
        items.push_back(array.getProperty(nullptr, std::to_wstring(i)));
    return items;
}

// A RegExp travels as a plain object holding its source and flags; anything else as its text.
bool matcherOf(const VqsValue& value, SimMatcher& matcher, std::string& error)
{
    // Values of the string class are sorted out before the test for "source". All that take this
    // branch leave the pattern unset, which makes matches compare the whole text.
    if (!value.isObject() || value.getClass() == &Omrel::VQS::vqsStringClass || !value.hasProperty(L"source")) {
        matcher.text = text(value);
        return true;
    }
    matcher.text = text(property(value, L"source"));
    auto flags = std::regex::ECMAScript;
    if (property(value, L"ignoreCase").toBool())
        flags |= std::regex::icase;
    try {
        // The constructor throws on a source it cannot parse; caught here, that becomes a reason
        // the caller can report.
        matcher.pattern.emplace(matcher.text, flags);
    } catch (const std::regex_error&) {
        error = "Invalid regular expression /" + matcher.text + "/ in locator";
        return false;
    }
    return true;
}

bool partOf(const VqsValue& part, SimLocatorPart& out, std::string& error)
{
    if (!part.isObject()) {
        error = "Locator part is not an object";
        return false;
    }
    const auto* object = static_cast<const Omrel::VQS::VqsObjectImp*>(part.getImp());
    // Each property of the part becomes a condition under its own name, except automationIndex,
    // which is kept apart as the index.
    for (Omrel::Containers::Map<std::wstring, Omrel::VQS::VqsValueStored>::Iterator it(object->properties());
         !it.atEnd; it++) {
        const VqsValue value(it.data());
        const std::string name = Omrel::toUtf8(it.key());
        if (name == "automationIndex") {
            const std::string index = text(value);
            char* end = nullptr;
            const long number = std::strtol(index.c_str(), &end, 10);
            // Reading through text lets the number 2 and the string "2" both give 2. The test for
            // empty is needed because strtol turns "" into 0 with nothing left over, and *end
            // catches a tail as in "2x". The upper bound also refuses strtol's overflow result and
            // keeps the cast to int in range.
            if (index.empty() || *end != '\0' || number < 0 || number > 1000000) {
                error = "Invalid automationIndex '" + index + "' in locator";
                return false;
            }
            out.index = static_cast<int>(number);
            continue;
        }
        // A part made from a class name alone holds a null name: it names nothing.
        if (value.isEmpty())
            continue;
        SimMatcher matcher;
        if (!matcherOf(value, matcher, error))
            return false;
        out.properties.emplace_back(name, std::move(matcher));
    }
    return true;
}

} // namespace

bool SimMatcher::matches(const std::string& actual) const
{
    // A pattern may match anywhere: the pattern Log accepts "Login", while the text "Log" accepts
    // only "Log".
    return pattern ? std::regex_search(actual, *pattern) : actual == text;
}

std::string formatNumber(double value)
{
    // Whole numbers lose their decimal point, so 3.0 gives "3"; the bound keeps the cast within
    // long long. Others get up to 15 significant digits: 0.1 gives "0.1" and 1e15 gives "1e+15".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

bool readRequest(const VqMessage& message, SimRequest& request, std::string& error)
{
    VqsValue payload;
    if (!message.decodeParam(payload)) {
        error = "Malformed request payload";
        return false;
    }
    for (const VqsValue& part : elements(property(payload, L"locator"))) {
        request.locator.emplace_back();
        if (!partOf(part, request.locator.back(), error))
            return false;
    }
    switch (message.cmd) {
    case acCallMethod:
    case acGlobalMethod:
        request.name = text(property(payload, L"method"));
        for (const VqsValue& arg : elements(property(payload, L"args")))
            request.args.push_back(argOf(arg));
        break;
    case acGetProperty:
        request.name = text(property(payload, L"property"));
        break;
    case acExternalCall:
        for (const VqsValue& arg : elements(property(payload, L"params")))
            request.args.push_back(argOf(arg));
        break;
    case acAgentOption:
        request.name = text(property(payload, L"option"));
        // One argument is added even when the payload has no value, and SimSession::perform relies
        // on that when it takes args.front().
        request.args.push_back(argOf(property(payload, L"value")));
        break;
    case acLoadApplication:
        request.appUrl = text(property(payload, L"appURL"));
        break;
    default:
        break;
    }
    return true;
}
