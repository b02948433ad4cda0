#pragma once
// One analysis pass over a script whose caret is marked by "@" (a character the language does
// not use), with its diagnostics recorded and its completion entries read back as names.

#include "interp_fixture.h"
#include "vqs/vqsanalyse.h"
#include "vqs/vqserrorregister.h"

#include <map>
#include <string>
#include <vector>

namespace vqstest {

// The text without its marker and the marker's offset (the end when there is none).
inline std::pair<std::wstring, int> splitCaret(const std::wstring& marked)
{
    const size_t at = marked.find(L'@');
    if (at == std::wstring::npos)
        return {marked, static_cast<int>(marked.size())};
    return {marked.substr(0, at) + marked.substr(at + 1), static_cast<int>(at)};
}

class Analysed {
public:
    explicit Analysed(const std::wstring& marked)
        : text(splitCaret(marked).first), caret(splitCaret(marked).second), s(text, &observer)
    {
        result.m_CaretPos = caret;
        result.m_FileName = s.name;
        s.parser.analyse(result);
    }

    // Entry name to kind, in the list's own order.
    std::vector<std::pair<std::wstring, int>> entries() const
    {
        std::vector<std::pair<std::wstring, int>> out;
        for (Omrel::Containers::Map<VqsAutoCompleteKey, VqsAutoCompleteItem>::Iterator it(result.m_AutoComplete);
             !it.atEnd; it++)
            out.emplace_back(it.key().text(), it.data().m_Kind);
        return out;
    }
    // The kind of an entry, -1 when the list lacks it.
    int kind(const std::wstring& name) const
    {
        for (const auto& [entry, k] : entries())
            if (entry == name)
                return k;
        return -1;
    }
    int wordStart() const { return result.m_WordStart.m_Offset; }
    std::wstring highlighted() const
    {
        if (result.m_CallTipHighlightStart < 0 || result.m_CallTipHighlightEnd < result.m_CallTipHighlightStart)
            return L"";
        return result.m_CallTip.substr(result.m_CallTipHighlightStart,
                                       result.m_CallTipHighlightEnd - result.m_CallTipHighlightStart);
    }
    std::vector<std::wstring> errors() const
    {
        std::vector<std::wstring> out;
        for (const SyntaxErrorElem& e : observer.m_Errors)
            out.push_back(e.message);
        return out;
    }

    std::wstring text;
    int caret;
    ErrorRegisterObserver observer;
    Interp s;
    VqsAnalyseStruct result;
};

} // namespace vqstest
