#pragma once
// What one analysis pass collects for the editor: the executable step positions of the script
// and, for the caret, a completion list and a call tip.

#include "omrellib/_btree.h"
#include "omrellib/_vector.h"
#include "vqs/vqslexerpos.h"

#include <string>

namespace Omrel::VQS {

// Ordered without regard to case; names that differ only in case stay separate entries.
class VqsAutoCompleteKey {
public:
    VqsAutoCompleteKey() = default;
    VqsAutoCompleteKey(const std::wstring& text) : m_Text(text) {}
    const std::wstring& text() const { return m_Text; }
    bool operator==(const VqsAutoCompleteKey& o) const { return m_Text == o.m_Text; }
    bool operator<(const VqsAutoCompleteKey& o) const;

private:
    std::wstring m_Text;
};

struct VqsAutoCompleteItem {
    enum Kind : int32_t { property = 0, method = 1, applicationMethod = 2 };
    int32_t m_Kind = property;
};

struct VqsAnalyseStruct {
    int32_t m_CaretPos = 0;
    std::wstring m_FileName;
    Containers::Vector<VqsLexerPosUnmanaged> m_StepPositions;
    bool m_MemberList = false;
    bool m_HasCallTip = false;
    int32_t m_ResultKind = 0;
    VqsLexerPosUnmanaged m_WordStart;
    Containers::Map<VqsAutoCompleteKey, VqsAutoCompleteItem> m_AutoComplete;
    VqsLexerPosUnmanaged m_CallTipPos;
    std::wstring m_CallTip;
    int32_t m_CallTipHighlightStart = -1;
    int32_t m_CallTipHighlightEnd = -1;
    std::wstring m_CallTipDescription;
};

} // namespace Omrel::VQS
