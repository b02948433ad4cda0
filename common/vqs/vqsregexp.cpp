/*
 * Implements the script's regular-expression object on top of the compiled pattern class. The
 * RegExp method stores the pattern and flags and drops any compiled form; exec then compiles on
 * demand, matches, and builds the result array, and test only asks whether exec found something.
 * With the global flag, successive calls are linked through the script-visible lastIndex property,
 * which a script can also set.
 */
#include "vqs/vqsregexp.h"

#include "omrellib/_debug.h"
#include "vqs/vqsarray.h"
#include "vqs/vqserror.h"
#include "vqs/vqsparserbase.h"

#include <cmath>
#include <vector>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

VqsRegExpClass vqsRegExpClass;

namespace {

const wchar_t* const lastIndexName = L"lastIndex";

} // namespace

VqsClassRTI* VqsRegExpImp::getClass() const
{
    return &vqsRegExpClass;
}

std::wstring VqsRegExpImp::toString(VqsParserBase*) const
{
    std::wstring text = L"/" + m_Source + L"/";
    if (m_Global)
        text += L'g';
    if (m_IgnoreCase)
        text += L'i';
    if (m_MultiLine)
        text += L'm';
    return text;
}

std::wstring VqsRegExpImp::toPrintableString(int) const
{
    return toString(nullptr);
}

const VqsCompiledRegExp& VqsRegExpImp::compiled()
{
    // A pattern that failed to compile is kept too, so it is not compiled again on each match. The
    // returned reference lasts only until the object is compiled again or given a new pattern.
    if (!m_Compiled || !m_Compiled->ownedByThisThread())
        m_Compiled = std::make_unique<VqsCompiledRegExp>(
            m_Source, (m_IgnoreCase ? VqsCompiledRegExp::ignoreCase : 0) |
                          (m_MultiLine ? VqsCompiledRegExp::newlineSensitive : 0));
    return *m_Compiled;
}

VqsValue VqsRegExpImp::RegExp(VqsParserBase* parser, const VqsValue& pattern, const VqsValue& flags)
{
    const std::wstring source = pattern.isEmpty() ? std::wstring() : pattern.toString(parser);
    // Read whole before anything changes, so that bad flags leave a used object as it was.
    bool global = false;
    bool ignoreCase = false;
    bool multiLine = false;
    if (!flags.isEmpty()) {
        for (const wchar_t letter : flags.toString(parser)) {
            // A flag already set is refused like an unknown letter, so "gg" is an error while "gi"
            // and "ig" mean the same.
            bool* flag = letter == L'g' ? &global : letter == L'i' ? &ignoreCase : letter == L'm' ? &multiLine : nullptr;
            if (!flag || *flag)
                throwVqsError(L"Flags syntax error");
            *flag = true;
        }
    }
    m_Source = source;
    m_Global = global;
    m_IgnoreCase = ignoreCase;
    m_MultiLine = multiLine;
    // Without this, compiled() would go on returning the previous pattern on the same thread.
    m_Compiled.reset();
    storeProp(L"source", VqsValue(m_Source));
    storeProp(lastIndexName, VqsValue(0));
    storeProp(L"global", VqsValue(m_Global));
    storeProp(L"ignoreCase", VqsValue(m_IgnoreCase));
    storeProp(L"multiLine", VqsValue(m_MultiLine));
    return thisValue();
}

VqsValue VqsRegExpImp::exec(VqsParserBase* parser, const VqsValue& string)
{
    // Analysis gets an empty value before anything is compiled or lastIndex is touched.
    if (parser && parser->isAnalyseMode())
        return VqsValue();
    const VqsCompiledRegExp& pattern = compiled();
    // A bad pattern raises no script error: it is traced, and the script sees the same empty value
    // as for no match.
    if (!pattern.isValid()) {
        DBG_TRACE(L"Invalid regular expression '%s': %s", m_Source.c_str(), pattern.error().c_str());
        return VqsValue();
    }
    std::wstring subject = string.isEmpty() ? std::wstring() : string.toString(parser);
    int start = 0;
    if (m_Global) {
        // Truncated toward zero; a start outside the subject (or NaN) finds nothing.
        const double position = std::trunc(static_cast<double>(readProp(lastIndexName)));
        // Negated so that NaN, for which both comparisons are false, is turned away. A position
        // equal to the length passes, since an empty match can still be found there.
        if (!(position >= 0 && position <= static_cast<double>(subject.size())))
            return VqsValue();
        start = static_cast<int>(position);
        // Spans now count from the cut, so start is added back below. With lastIndex 3, the
        // pattern "b" and "abcabc", the engine sees "abc" and reports 1 to 2; index becomes 4 and
        // lastIndex 5.
        subject.erase(0, start);
    }
    std::vector<VqsRegExpSpan> spans;
    if (!pattern.match(subject, spans))
        return VqsValue();

    // Callers must rule out an unset span, whose start is -1; the whole match at spans[0] is set
    // whenever match succeeds.
    const auto textOf = [&subject](const VqsRegExpSpan& span) {
        return VqsValue(subject.substr(span.start, span.end - span.start));
    };
    VqsValue result = VqsArrayClass::constructorFuncImp();
    result.setProperty(parser, L"index", VqsValue(start + spans[0].start));
    result.setProperty(parser, L"input", VqsValue(subject));
    result.setProperty(parser, L"0", textOf(spans[0]));
    if (m_Global)
        storeProp(lastIndexName, VqsValue(start + spans[0].end));
    // Every group of the pattern gets its element; one that took no part in the match is null.
    for (size_t k = 1; k < spans.size(); ++k)
        result.setProperty(parser, std::to_wstring(k), spans[k].start < 0 ? VqsValue() : textOf(spans[k]));
    return result;
}

VqsValue VqsRegExpImp::test(VqsParserBase* parser, const VqsValue& string)
{
    // Runs a full exec, so with the global flag a successful test moves lastIndex as well.
    return VqsValue(!exec(parser, string).isEmpty());
}

VqsRegExpClass::VqsRegExpClass()
{
    setName(L"RegExp", nullptr);
    description.clear();
    unregisterMethod(L"Object");
    registerImpMethod(L"RegExp", &VqsRegExpImp::RegExp, 2,
                      L"Creates a new RegExp. The optional flags is a string containing charactes g,i,m.",
                      L"new RegExp(pattern,[flags])");
    registerImpMethod(L"exec", &VqsRegExpImp::exec, 1,
                      L"Perform a regular expression match on the specified string. Returns an Array containing "
                      L"result of match or null if string did not match.",
                      L"exec(string)");
    registerImpMethod(L"test", &VqsRegExpImp::test, 1, L"Equivalent to RegExp.exec(string) != null.",
                      L"test(string)");
    constructorFunc = constructorFuncImp;
}

VqsValue VqsRegExpClass::constructorFuncImp()
{
    // Until its RegExp method runs, the object has an empty source and no flags, and exec on it
    // would match the empty pattern.
    return VqsValue::newComplex(new VqsRegExpImp);
}

} // namespace Omrel::VQS
