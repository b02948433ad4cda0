// The hooks through which an analysis pass finds the caret: the names at a statement or
// expression start, the members behind "." or "=>", the classes behind "new", and the call tip.
// The first hook that reaches the caret settles its result for the whole pass.

#include "vqs/vqsparserimp.h"

#include "vqs/vqsanalyse.h"
#include "vqs/vqsbridge.h"
#include "vqs/vqscalltip.h"
#include "vqs/vqscompletion.h"
#include "vqs/vqsobject.h"

namespace Omrel::VQS {

namespace {
const wchar_t* const automationClassNameProp = L"automationClassName";
} // namespace

bool VqsParserImp::analysisOpen(bool settled) const
{
    return m_AnalyseMode && m_Analyse && !settled;
}

bool VqsParserImp::inAnalysedFile(const VqsLexerPosBase& pos) const
{
    return pos.m_FileName == m_Analyse->m_FileName;
}

void VqsParserImp::analysePos()
{
    if (!analysisOpen(m_AutoCompleteDone))
        return;
    // Every statement passes here: the offsets rule out all but the one at the caret first.
    const int caret = m_Analyse->m_CaretPos;
    const VqsLexerPosBase& start = tokenStart();
    if (caret > readOffset() || !inAnalysedFile(start))
        return;
    if (caret >= start.m_Offset && cur() == VqsLexer::ttIDENT)
        m_Analyse->m_WordStart = start;
    else
        m_Analyse->m_WordStart = VqsLexerPosUnmanaged(caret, start.m_FileName);
    m_Analyse->m_MemberList = false;
    m_Analyse->m_ResultKind = 0;
    m_AutoCompleteDone = true;
    addObjectAutoCompleteList(m_Global);
    vqsAddDescribedClassNameCompletions(m_Analyse->m_AutoComplete);
    if (m_Locals)
        addObjectAutoCompleteList(*m_Locals);
}

int VqsParserImp::tokenLimitOffset() const
{
    // The end of input starts where the blanks before it began; a caret in those blanks still
    // has nothing behind it.
    if (cur() != VqsLexer::ttEOF)
        return m_Lexer->getTokenStartPosition().m_Offset;
    VqsLexerPosUnmanaged end;
    m_Lexer->getPosition(end);
    return end.m_Offset;
}

bool VqsParserImp::caretInNextWord(VqsLexerPosUnmanaged& wordStart)
{
    // Peek at the token behind the current one, then read from the current one again.
    const VqsLexerPosBase kept = m_Lexer->getTokenStartPosition();
    const int caret = m_Analyse->m_CaretPos;
    next();
    bool settled = false;
    if (cur() == VqsLexer::ttIDENT) {
        VqsLexerPosUnmanaged end;
        m_Lexer->getPosition(end);
        settled = caret <= end.m_Offset;
        wordStart = m_Lexer->getTokenStartPosition();
    } else {
        settled = caret <= tokenLimitOffset();
        wordStart = VqsLexerPosUnmanaged(caret, kept.m_FileName);
    }
    m_Lexer->setPosition(kept);
    return settled;
}

void VqsParserImp::analyseMemberCompletion(const VqsValueRef& ref)
{
    if (!analysisOpen(m_AutoCompleteDone))
        return;
    if (m_Analyse->m_CaretPos < readOffset() || !inAnalysedFile(tokenStart()))
        return;
    VqsLexerPosUnmanaged wordStart;
    if (!caretInNextWord(wordStart))
        return;
    m_AutoCompleteDone = true;
    m_Analyse->m_ResultKind = 1;
    m_Analyse->m_MemberList = true;
    m_Analyse->m_WordStart = wordStart;
    VqsValue value = ref.getValue(this);
    addObjectAutoCompleteList(value);
}

void VqsParserImp::analyseNewCompletion()
{
    if (!analysisOpen(m_AutoCompleteDone))
        return;
    // Directly behind the keyword the word is still "new" itself.
    if (m_Analyse->m_CaretPos <= readOffset() || !inAnalysedFile(tokenStart()))
        return;
    VqsLexerPosUnmanaged wordStart;
    if (!caretInNextWord(wordStart))
        return;
    m_AutoCompleteDone = true;
    m_Analyse->m_MemberList = false;
    m_Analyse->m_WordStart = wordStart;
    vqsAddRegisteredClassNameCompletions(m_Analyse->m_AutoComplete);
}

void VqsParserImp::addObjectAutoCompleteList(VqsValue& value)
{
    VqsAutoCompleteMap& list = m_Analyse->m_AutoComplete;
    vqsAddClassMethodCompletions(list, value.getClass());
    if (!value.isObject())
        return;
    if (const auto* object = dynamic_cast<const VqsObjectImp*>(value.getImp()))
        vqsAddPropertyCompletions(list, *object);
    if (!vqsIsLocator(value))
        return;
    const VqsValue lastPart = vqsLocatorLastPart(value);
    if (lastPart.isEmpty())
        return;
    const std::wstring className = lastPart.getProperty(m_Parser, automationClassNameProp).toString(m_Parser);
    if (!className.empty())
        vqsAddDescribedClassCompletions(list, className);
}

void VqsParserImp::analyseCallTipPos(VqsValue& base, const std::wstring& name, const VqsLexerPosUnmanaged& callStart,
                                     int index)
{
    if (!analysisOpen(m_CallTipDone))
        return;
    const VqsLexerPosBase& current = m_Lexer->getTokenStartPosition();
    const int caret = m_Analyse->m_CaretPos;
    if (!inAnalysedFile(callStart) || !inAnalysedFile(current) || callStart.m_Offset > caret ||
        caret > tokenLimitOffset())
        return;
    // The innermost call around the caret decides, even when it has no help text.
    m_CallTipDone = true;
    std::wstring signature, description;
    if (!base.getMethodSignature(m_Parser, name, signature, description))
        return;
    m_Analyse->m_ResultKind = 2;
    m_Analyse->m_HasCallTip = true;
    m_Analyse->m_CallTipPos = callStart;
    const VqsCallTipHighlight highlight = vqsCallTipHighlight(signature, index);
    m_Analyse->m_CallTipHighlightStart = highlight.start;
    m_Analyse->m_CallTipHighlightEnd = highlight.end;
    m_Analyse->m_CallTip = std::move(signature);
    m_Analyse->m_CallTipDescription = std::move(description);
}

void VqsParserImp::analyseCallEndPos()
{
    if (!analysisOpen(m_CallTipDone))
        return;
    // A call closing at or behind the caret holds it: the calls around it must not take the tip.
    const VqsLexerPosBase& current = m_Lexer->getTokenStartPosition();
    if (inAnalysedFile(current) && current.m_Offset >= m_Analyse->m_CaretPos)
        m_CallTipDone = true;
}

} // namespace Omrel::VQS
