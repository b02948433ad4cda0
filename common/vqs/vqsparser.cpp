/*
 * Forwards the interpreter's public calls to the VqsParserImp it owns, which holds the lexer, the
 * Global object and the execution flag. The calls that start a pass or build a new Global first
 * take a collection guard, which lasts until the call returns. An input must be set before run,
 * analyse, evaluateExpr or resetInput, as these assert that a lexer exists.
 */
#include "vqs/vqsparser.h"

#include "omrellib/_assert.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsparserimp.h"
#include "vqs/vqsvalueimp.h"

namespace Omrel::VQS {

// Every pass and every new Global holds a collection guard: a Global holds its Math before anything
// holds the Global, and a pass reads and changes property maps outside the value lock.

VqsParser::VqsParser(VqsRuntimeErrorObserver* observer)
{
    // The observer must not be null. It learns its parser before the implementation is built,
    // while this object is still under construction.
    observer->m_Parser = this;
    const VqsCollectionGuard building;
    m_Imp = std::make_unique<VqsParserImp>(this, observer);
}

// Defined here because the unique_ptr needs the complete VqsParserImp to delete it, and the header
// only declares that class.
VqsParser::~VqsParser() = default;

void VqsParser::setInput(VqsInputStream* stream) { m_Imp->setInput(stream); }
void VqsParser::resetInput() { m_Imp->resetInput(); }
void VqsParser::clearVars()
{
    const VqsCollectionGuard building;
    m_Imp->clearVars();
}

void VqsParser::releaseVars() { m_Imp->releaseVars(); }
// Null while no input is set; the next setInput destroys the lexer, so the pointer must not be
// kept across it.
VqsLexer* VqsParser::getLexer() const { return m_Imp->m_Lexer.get(); }
VqsValue VqsParser::getGlobalObject() const { return m_Imp->m_Global; }
VqsRuntimeErrorObserver* VqsParser::getObserver() const { return m_Imp->m_Observer; }
bool VqsParser::isAnalyseMode() const { return m_Imp->m_AnalyseMode; }
VqsLexerPosBase VqsParser::tokenStartPosition() const { return m_Imp->tokenStart(); }
VqsLexerPosBase VqsParser::stepPosition() const { return m_Imp->m_StepPosition; }
RecursionSet& VqsParser::recursionSet() { return m_Imp->m_RecursionSet; }
void VqsParser::setExecCallback(ExecCallback callback) { m_Imp->m_ExecCallback = callback; }
void VqsParser::setStepFilter(StepFilter filter) { m_Imp->m_StepFilter = filter; }
void VqsParser::setExecFlag(ExecFlag flag) { m_Imp->setExecFlag(flag); }
VqsParser::ExecFlag VqsParser::getExecFlag() const { return m_Imp->getExecFlag(); }
void VqsParser::checkExecFlag() { m_Imp->checkExecFlag(); }

void VqsParser::run(VqsValue& result)
{
    const VqsCollectionGuard interpreting;
    m_Imp->run(result);
}

void VqsParser::analyse(VqsAnalyseStruct& analyse)
{
    const VqsCollectionGuard interpreting;
    m_Imp->analyse(analyse);
}

VqsValue VqsParser::evaluateExpr()
{
    const VqsCollectionGuard interpreting;
    return m_Imp->evaluateExpr();
}

VqsValue VqsParser::execFuncCall(VqsFuncImp* func, const VqsValueVector& args)
{
    return m_Imp->execFuncCall(func, args);
}

bool VqsParser::getVarValue(const std::wstring& name, VqsValue& out) const
{
    return m_Imp->getVarValue(name, out);
}

void VqsParser::setVarValue(const std::wstring& name, const VqsValue& value)
{
    m_Imp->setVarValue(name, value, false);
}

void VqsParser::setIncludePath(const std::wstring& folder) { m_Imp->m_IncludePath = folder; }

const VqsLexerPosUnmanagedList* VqsParser::getCurCallArgsPos() const
{
    // The depth counts open calls, so with two nested calls the inner one's list is at index 1.
    // Valid only while a call is being made; a later call at the same depth overwrites the list.
    DBG_ASSERT(m_Imp->m_CallArgsDepth>0);
    return m_Imp->m_CallArgsPos[m_Imp->m_CallArgsDepth - 1];
}

std::recursive_mutex& VqsParser::lexerMutex() { return m_Imp->m_LexerMutex; }

} // namespace Omrel::VQS
