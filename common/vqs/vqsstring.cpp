/*
 * Implements the script's String: the value object, its script methods, and the class that
 * registers them together with the + and comparison operators. A text is a length plus a shared
 * block of characters. No code here overwrites characters that a string already covers, so several
 * strings can view one block. The + operator goes through concatenated, which extends the block in
 * place when it can and copies otherwise. In analyse mode the searching and cutting methods that
 * ask for it return a fixed result of the right type without reading their arguments.
 */
#include "vqs/vqsstring.h"

#include "vqs/vqsarray.h"
#include "vqs/vqserror.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsparserbase.h"
#include "vqs/vqsprimitive.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <locale.h>

namespace Omrel::VQS {

// The address of this object marks a value as a String: the code here compares getClass() with it
// before casting an implementation to VqsStringImp.
VqsStringClass vqsStringClass;

namespace {

// A null parser counts as a normal run, so the methods that ask this then work on the real text.
bool analysing(const VqsParserBase* parser)
{
    return parser && parser->isAnalyseMode();
}

// Numbers are read in the C locale whatever the process locale says.
locale_t cLocale()
{
    // Made once, at the first call, and kept for the life of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

std::wstring textOf(VqsParserBase* parser, const VqsValue& value)
{
    return value.toString(parser);
}

// A String holds no 0 character: a text is cut at its first one.
std::wstring_view upToZero(std::wstring_view text)
{
    // Without a 0 character find gives npos, which substr takes as the whole text.
    return text.substr(0, text.find(L'\0'));
}

VqsValue textValue(std::wstring_view text)
{
    return VqsValue::newComplex(new VqsStringImp(text));
}

// Room for the text and as much again, for the appends that tend to follow.
std::shared_ptr<VqsStringChars> newChars(std::wstring_view first, std::wstring_view second, size_t capacity)
{
    auto chars = std::make_shared<VqsStringChars>(capacity);
    // The inner copy runs first and returns the place just after first, which is where second
    // goes.
    std::copy(second.begin(), second.end(), std::copy(first.begin(), first.end(), chars->chars.get()));
    // The end of the characters taken in this block, by whichever string reaches furthest;
    // concatenated claims room from here on.
    chars->used = first.size() + second.size();
    return chars;
}

} // namespace

VqsStringImp::VqsStringImp(std::wstring_view text)
{
    setText(text);
}

// Replaces the whole text. The new block is filled before the old one is let go, and other strings
// that share the old block keep it unchanged.
void VqsStringImp::setText(std::wstring_view text)
{
    text = upToZero(text);
    // The block has no spare room, so the first append of a non-empty text copies into a larger
    // one. An empty text has no block at all, which is why m_Chars can be null.
    m_Chars = text.empty() ? nullptr : newChars(text, {}, text.size());
    m_Length = text.size();
    // The length that scripts read is a stored property, not computed, so it must be stored again
    // whenever m_Length changes.
    storeProp(LENGTH_PROP_NAME, VqsValue(length()));
}

// Returns a new String and leaves this one as it was, even when both end up sharing one block.
VqsValue VqsStringImp::concatenated(std::wstring_view more) const
{
    more = upToZero(more);
    const size_t length = m_Length + more.size();
    auto* result = new VqsStringImp;
    VqsValue value = VqsValue::newComplex(result);
    size_t end = m_Length;
    // Only a string that ends where the used part ends may grow in place; the atomic exchange lets
    // just one of several appenders claim the room. Take "abc" + "de": the block holds 3, so a new
    // one of 16 is made with used 5. Adding "f" to that result finds 5 and moves used to 6, and
    // both strings share the block. Adding "g" to the same "abcde" now finds 6 instead of 5 and
    // copies, or it would overwrite the "f".
    if (m_Chars && m_Chars->capacity >= length && m_Chars->used.compare_exchange_strong(end, length)) {
        std::copy(more.begin(), more.end(), m_Chars->chars.get() + m_Length);
        result->m_Chars = m_Chars;
    } else if (length > 0) {
        // Twice the new length keeps a loop of appends from copying the text every time; the
        // minimum of 16 does the same for short texts.
        result->m_Chars = newChars(text(), more, std::max<size_t>(2 * length, 16));
    }
    result->m_Length = length;
    result->storeProp(LENGTH_PROP_NAME, VqsValue(result->length()));
    return value;
}

VqsClassRTI* VqsStringImp::getClass() const
{
    return &vqsStringClass;
}

std::wstring VqsStringImp::toString(VqsParserBase*) const
{
    return std::wstring(text());
}

double VqsStringImp::toNumber() const
{
    // The block has no closing 0, and characters of a longer string may follow this text in it, so
    // wcstod_l needs a terminated copy.
    const std::wstring terminated(text());
    const wchar_t* start = terminated.c_str();
    while (std::iswspace(static_cast<wint_t>(*start)))
        ++start;
    wchar_t* end = nullptr;
    const double value = wcstod_l(start, &end, cLocale());
    // Nothing converted, as with an empty text or "abc", gives NaN. Characters after the number
    // are ignored: "12px" gives 12.
    return end == start ? VqsValue::_NAN_ : value;
}

bool VqsStringImp::toBool() const
{
    return m_Length > 0;
}

// Compares with Strings only and converts nothing: a number is unequal to the string that spells
// it.
bool VqsStringImp::isEqual(VqsRuntimeErrorObserver*, const VqsValue& value) const
{
    return value.isObject() && value.getClass() == &vqsStringClass &&
           static_cast<const VqsStringImp*>(value.getImp())->text() == text();
}

// A text has no parts to walk into, so the set of compared pairs is not needed.
bool VqsStringImp::isEqualDeep(VqsRuntimeErrorObserver* observer, const VqsValue& value, DeepCompareSet&) const
{
    return isEqual(observer, value);
}

// --- script methods ---

VqsValue VqsStringImp::String(VqsParserBase* parser, const VqsValue& value)
{
    // This changes the object itself, unlike the other script methods; an empty value gives the
    // empty text without being asked for its own.
    setText(value.isEmpty() ? std::wstring() : textOf(parser, value));
    return thisValue();
}

VqsValue VqsStringImp::valueOf(VqsParserBase*)
{
    return textValue(text());
}

VqsValue VqsStringImp::charAt(VqsParserBase*, const VqsValue& posArg)
{
    const int pos = posArg.toInt32();
    if (pos < 0 || pos >= length())
        return VqsValue(L"");
    return textValue(text().substr(pos, 1));
}

VqsValue VqsStringImp::charCodeAt(VqsParserBase*, const VqsValue& posArg)
{
    const int pos = posArg.toInt32();
    // Tested before the access because indexing a view checks nothing; where charAt gives the
    // empty string, this gives NaN.
    if (pos < 0 || pos >= length())
        return VqsValue(VqsValue::_NAN_);
    return VqsValue(static_cast<double>(text()[pos]));
}

VqsValue VqsStringImp::concat(VqsParserBase* parser, const VqsValueVector& args)
{
    // Built in a separate wstring, so the shared block is not extended here as it is by the +
    // operator.
    std::wstring result(text());
    for (const VqsValue& arg : args)
        result += textOf(parser, arg);
    return VqsValue(result);
}

VqsValue VqsStringImp::indexOf(VqsParserBase* parser, const VqsValue& searchString, const VqsValue& position)
{
    if (analysing(parser))
        return VqsValue(-1);
    const std::wstring search = textOf(parser, searchString);
    // A negative position searches from the start.
    const int pos = std::max(position.toInt32(), 0);
    // An empty string ends here for every search, even one for the empty text, as its length is 0.
    if (pos >= length())
        return VqsValue(-1);
    // In "hello" a search for "o" from position 2 finds index 4 and returns 2.
    const size_t found = text().find(search, pos);
    // The distance from the position, not from the start of the text.
    return VqsValue(found == std::wstring::npos ? -1 : static_cast<int>(found) - pos);
}

VqsValue VqsStringImp::lastIndexOf(VqsParserBase* parser, const VqsValue& searchString, const VqsValue& position)
{
    if (analysing(parser))
        return VqsValue(-1);
    const std::wstring search = textOf(parser, searchString);
    // The last place where the search text still fits; it is negative when the search text is
    // longer than this one, and then the loop does not run unless a position replaces it.
    int start = length() - static_cast<int>(search.size());
    const double pos = position.toNumber();
    // A NaN or out-of-range position leaves the start at that last place. In "banana" a search for
    // "an" starts at 4 and returns 3; with position 2 it starts there and returns 1.
    if (!std::isnan(pos) && pos >= 0 && pos < length())
        start = position.toInt32();
    for (int i = start; i >= 0; --i)
        if (text().compare(i, search.size(), search) == 0)
            return VqsValue(i);
    return VqsValue(-1);
}

VqsValue VqsStringImp::localeCompare(VqsParserBase* parser, const VqsValue& that)
{
    // The order follows the process locale, unlike the operators, which compare character codes.
    // Only the sign of the result has a meaning. Both texts are passed as terminated copies, which
    // wcscoll needs.
    return VqsValue(std::wcscoll(std::wstring(text()).c_str(), textOf(parser, that).c_str()));
}

VqsValue VqsStringImp::replace(VqsParserBase* parser, const VqsValue& searchArg, const VqsValue& replacementArg)
{
    if (analysing(parser))
        return VqsValue(L"");
    const std::wstring search = textOf(parser, searchArg);
    const std::wstring_view own = text();
    // An empty search text would be found at the same place forever, since from would not move on.
    if (search.empty())
        return textValue(own);
    const std::wstring replacement = textOf(parser, replacementArg);
    std::wstring result;
    size_t from = 0;
    // The search goes on behind each match in the original text, so matches do not overlap and
    // replacements are not searched again: "aaa" with "aa" replaced by "b" gives "ba".
    for (size_t found; (found = own.find(search, from)) != std::wstring::npos; from = found + search.size())
        result.append(own.substr(from, found - from)).append(replacement);
    result.append(own.substr(from));
    return VqsValue(result);
}

VqsValue VqsStringImp::slice(VqsParserBase* parser, const VqsValue& startArg, const VqsValue& endArg)
{
    if (analysing(parser))
        return VqsValue(L"");
    const int len = length();
    // Only a Number or a Boolean start is accepted (else "Invalid conversion").
    const double startNumber = static_cast<double>(startArg);
    int start = startArg.toInt32();
    int end = endArg.isEmpty() ? len : endArg.toInt32();
    // Negative positions count from the end and both are held within 0 and the length. For
    // "hello", slice(-3, -1) gives start 2 and end 4, so "ll"; slice(3, 1) gives the empty text.
    start = startNumber < 0 ? std::max(len + start, 0) : std::min(start, len);
    end = end < 0 ? std::max(len + end, 0) : std::min(end, len);
    return textValue(end > start ? text().substr(start, end - start) : std::wstring_view());
}

VqsValue VqsStringImp::split(VqsParserBase* parser, const VqsValue& separator, const VqsValue& limitArg)
{
    VqsValue result = VqsArrayClass::constructorFuncImp();
    if (analysing(parser))
        return result;
    const double limitNumber = limitArg.toNumber();
    // A limit that is not a number means no limit; 0 or a negative one gives an empty array.
    const int limit = std::isnan(limitNumber) ? INT_MAX : limitArg.toInt32();
    if (limit <= 0)
        return result;
    int count = 0;
    // Elements are stored under the names "0", "1" and so on; count is both the next index and the
    // number that the limit is tested against.
    const auto append = [&](const VqsValue& element) {
        result.setProperty(parser, std::to_wstring(count++), element);
    };
    // With no separator the array holds this very object as its one element, not a copy.
    if (separator.isEmpty()) {
        append(thisValue());
        return result;
    }
    const std::wstring sep = textOf(parser, separator);
    const std::wstring_view own = text();
    if (own.empty())
        return result;
    // Handled apart because the loop below would find an empty separator at pos each time and
    // never advance.
    if (sep.empty()) {
        for (size_t i = 0; i < own.size() && count < limit; ++i)
            append(textValue(own.substr(i, 1)));
        return result;
    }
    size_t pos = 0;
    // Reaching the end of the text stops the loop, so a closing separator adds no empty piece:
    // "a,b," gives "a" and "b", while ",a" gives an empty piece and "a". With limit 2, "a,b,c"
    // gives "a" and "b", and the rest is dropped.
    while (count < limit && pos < own.size()) {
        const size_t found = own.find(sep, pos);
        if (found == std::wstring::npos) {
            append(textValue(own.substr(pos)));
            break;
        }
        append(textValue(own.substr(pos, found - pos)));
        pos = found + sep.size();
    }
    return result;
}

VqsValue VqsStringImp::substring(VqsParserBase*, const VqsValue& startArg, const VqsValue& endArg)
{
    const int len = length();
    const double s = startArg.toNumber();
    const double e = endArg.toNumber();
    // The range is tested on the double, before the conversion to int, so a huge number or NaN
    // becomes the length.
    int start = std::isnan(s) || s < 0 || s > len ? len : startArg.toInt32();
    int end = std::isnan(e) || e < 0 || e >= len ? len : endArg.toInt32();
    // The order of the two does not matter: for "hello", substring(4, 1) is taken as 1 to 4 and
    // gives "ell".
    if (start > end)
        std::swap(start, end);
    return textValue(text().substr(start, end - start));
}

VqsValue VqsStringImp::toLowerCase(VqsParserBase*)
{
    std::wstring result(text());
    // Each character is mapped to one character by the process locale, so the length stays the
    // same.
    for (wchar_t& c : result)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return VqsValue(result);
}

VqsValue VqsStringImp::toUpperCase(VqsParserBase*)
{
    std::wstring result(text());
    for (wchar_t& c : result)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return VqsValue(result);
}

// --- the String class ---

VqsStringClass::VqsStringClass()
{
    setName(L"String", nullptr);
    // The inherited method Object is taken out; String, registered below, is this class's own
    // initialising method.
    unregisterMethod(L"Object");
    registerBinaryOper(ttPLUS, cstrBinOper);
    for (VqsOperToken token : {ttLT, ttLE, ttGT, ttGE, ttEQ, ttNE})
        registerBinaryOper(token, cstrOperCmp);
    // The number after each method is its count of arguments; concat has -1 and takes them as a
    // vector of any length.
    registerImpMethod(L"String", &VqsStringImp::String, 1, L"Creates a new String from the text of value.",
                      L"new String([value])");
    registerImpMethod(L"valueOf", &VqsStringImp::valueOf, 0, L"Returns this string value.", L"");
    registerImpMethod(L"charAt", &VqsStringImp::charAt, 1,
                      L"Returns the character at the position pos, or the empty string when there is none.",
                      L"charAt(pos)");
    registerImpMethod(L"charCodeAt", &VqsStringImp::charCodeAt, 1,
                      L"Returns the code of the character at the position pos, a number less than 2^16, or NaN "
                      L"when there is none.",
                      L"charCodeAt(pos)");
    registerImpMethod(L"concat", &VqsStringImp::concat, -1,
                      L"Returns the text of this string followed by the text of every argument.",
                      L"concat([string1[,string2[,...]]])");
    registerImpMethod(L"indexOf", &VqsStringImp::indexOf, 2,
                      L"Returns the position of the first occurrence of searchString at or after position, "
                      L"-1 when there is none.",
                      L"indexOf(searchString,position)");
    registerImpMethod(L"lastIndexOf", &VqsStringImp::lastIndexOf, 2,
                      L"Returns the position of the last occurrence of searchString at or before position, "
                      L"-1 when there is none.",
                      L"lastIndexOf(searchString,position)");
    registerImpMethod(L"localeCompare", &VqsStringImp::localeCompare, 1,
                      L"Compares this string with the text of the argument in the locale's order: negative when "
                      L"this string sorts first, 0 when they are equal, positive otherwise.",
                      L"");
    registerImpMethod(L"replace", &VqsStringImp::replace, 2,
                      L"Returns a copy in which each occurrence of the search text is replaced by the replace text.",
                      L"replace(search,replace)");
    registerImpMethod(L"slice", &VqsStringImp::slice, 2,
                      L"Returns the text from start up to end; negative positions count from the end.",
                      L"slice(start,end)");
    registerImpMethod(L"split", &VqsStringImp::split, 2,
                      L"Returns an Array of the pieces between occurrences of separator, at most limit of them; the "
                      L"empty separator splits into single characters.",
                      L"split(separator,limit)");
    registerImpMethod(L"substring", &VqsStringImp::substring, 2,
                      L"Returns the text between the positions start and end.", L"substring(start,end)");
    registerImpMethod(L"toLowerCase", &VqsStringImp::toLowerCase, 0,
                      L"Returns a copy with every character in lower case.", L"");
    registerImpMethod(L"toUpperCase", &VqsStringImp::toUpperCase, 0,
                      L"Returns a copy with every character in upper case.", L"");
    // Makes the empty object that the String method can then fill with a text.
    constructorFunc = constructorFuncImp;
}

VqsValue VqsStringClass::constructorFuncImp()
{
    return VqsValue::newComplex(new VqsStringImp);
}

// --- operator functions ---

void cstrBinOper(VqsRuntimeErrorObserver* observer, VqsValue& left, const VqsValue& right, VqsOperToken token)
{
    if (token != ttPLUS)
        throwVqsTypeError(L"Operator not supported for string type.");
    VqsParserBase* parser = observerParser(observer);
    // Declared outside the expression below because more may view it and must stay valid until the
    // result is built.
    std::wstring rightText;
    const std::wstring_view more = right.getClass() == &vqsStringClass
                                       ? static_cast<const VqsStringImp*>(right.getImp())->text()
                                       : std::wstring_view(rightText = right.toString(parser));
    // Left gets a new value and its old object is not altered, so other holders of that object
    // keep their text. A left side of another class is turned into text first: 1 + "a" gives "1a".
    if (left.getClass() == &vqsStringClass)
        left = static_cast<const VqsStringImp*>(left.getImp())->concatenated(more);
    else
        left = textValue(left.toString(parser) + std::wstring(more));
}

void cstrOperCmp(VqsRuntimeErrorObserver* observer, VqsValue& left, const VqsValue& right, VqsOperToken token)
{
    // One number is enough to compare both sides as numbers: "10" < 9 is false, while "10" < "9"
    // compares text and is true, as "1" sorts before "9".
    if (left.isNumericType() || right.isNumericType()) {
        doubleOperCmp(observer, left, right, token);
        return;
    }
    // An empty right side counts as smaller than and different from the left one, even if that is
    // an empty string, so !=, > and >= hold.
    if (right.isEmpty()) {
        left = VqsValue(token == ttNE || token == ttGT || token == ttGE);
        return;
    }
    VqsParserBase* parser = observerParser(observer);
    const int order = left.toString(parser).compare(right.toString(parser));
    bool result = false;
    switch (token) {
    case ttEQ: result = order == 0; break;
    case ttNE: result = order != 0; break;
    case ttLT: result = order < 0; break;
    case ttLE: result = order <= 0; break;
    case ttGT: result = order > 0; break;
    case ttGE: result = order >= 0; break;
    }
    // The answer replaces the left operand, so both texts must have been read by now.
    left = VqsValue(result);
}

} // namespace Omrel::VQS
