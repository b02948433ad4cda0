/*
 * Runs the interpreter's passes and the services around them: input, variables, stop requests,
 * step callbacks and error reports. A pass takes the lexer mutex, checks and clears the execution
 * flag, then parses statements until none is left or an exception ends it. The mutex is given up
 * during step callbacks and sleeps, so other threads can reach the lexer then. The execution flag
 * has its own mutex, which is taken after the lexer mutex when both are needed.
 */
#include "vqs/vqsparserimp.h"

#include "omrellib/_assert.h"
#include "omrellib/_wformat.h"
#include "vqs/vqsanalyse.h"
#include "vqs/vqserror.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsinput.h"
#include "vqs/vqssignals.h"

#include <chrono>
#include <optional>

namespace Omrel::VQS {

namespace {

constexpr size_t maxMessageLength = 1023;

// Takes the parser's lexer for the outermost pass on this thread and marks the parser running.
class PassScope {
public:
    // A nested pass finds held already true, so it neither locks nor unlocks; the outermost one
    // does both.
    PassScope(VqsParserImp& imp, bool& held) : imp(imp), running(imp.m_Parser), held(held), owner(!held)
    {
        if (owner) {
            imp.m_LexerMutex.lock();
            held = true;
        }
    }
    ~PassScope()
    {
        // The previous running parser is restored after this body, when the member running is
        // destroyed, and so after the unlock.
        if (owner) {
            // A parked return position would keep its file from being discarded once the run is over.
            imp.m_SpareReturnPositions.clear();
            held = false;
            imp.m_LexerMutex.unlock();
        }
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    VqsParserImp& imp;
    VqsParserBase::RunningScope running;
    bool& held;
    bool owner;
};

// Marks the parser as inside its step callback for a scope; only the outermost scope clears the mark.
class StepCallbackScope {
public:
    explicit StepCallbackScope(bool& inside) : inside(inside), outer(!inside) { inside = true; }
    ~StepCallbackScope()
    {
        if (outer)
            inside = false;
    }
    StepCallbackScope(const StepCallbackScope&) = delete;
    StepCallbackScope& operator=(const StepCallbackScope&) = delete;

private:
    bool& inside;
    bool outer;
};

} // namespace

// Passes lock the recursive mutex once however deep they nest, so one unlock here matches them.
// m_LexerHeld stays true meanwhile, which tells the destructor to lock again.
LexerRelease::LexerRelease(VqsParserImp& imp) : imp(imp)
{
    if (imp.m_LexerHeld)
        imp.m_LexerMutex.unlock();
}

LexerRelease::~LexerRelease()
{
    if (imp.m_LexerHeld)
        imp.m_LexerMutex.lock();
}

VqsParserImp::VqsParserImp(VqsParser* parser, VqsRuntimeErrorObserver* observer)
    : m_Parser(parser), m_Observer(observer), m_Global(VqsValue::newComplex(new VqsGlobalImp))
{
}

VqsParserImp::~VqsParserImp()
{
    m_RecursionSet.clear();
}

void VqsParserImp::setInput(VqsInputStream* stream)
{
    // A null stream leaves no lexer behind, and the passes assert against that.
    m_Lexer.reset();
    m_ScopeCache.clear();
    if (stream)
        m_Lexer = std::make_unique<VqsLexer>(stream, m_Observer, VqsKeywordCount, VqsKeywords);
}

void VqsParserImp::resetInput()
{
    DBG_ASSERT(m_Lexer);
    // The lexer's reset keeps the stream's read position: rewind through a position instead.
    m_Lexer->setPosition(VqsLexerPosBase(0, m_Lexer->getInputStream()->getFileName()));
}

void VqsParserImp::releaseVars()
{
    m_Global = VqsValue();
}

void VqsParserImp::clearVars()
{
    // The old object goes before the new one is made: a script that used up the memory leaves room so.
    releaseVars();
    m_Global = VqsValue::newComplex(new VqsGlobalImp);
}

VqsGlobalImp* VqsParserImp::globalImp() const
{
    // The cast relies on m_Global holding a Global object, which is not so between releaseVars and
    // clearVars.
    return static_cast<VqsGlobalImp*>(m_Global.getImp());
}

void VqsParserImp::startPass()
{
    // Check and reset share one lock, so a stop request from another thread cannot fall between
    // them and be wiped unseen.
    std::lock_guard lock(m_ExecMutex);
    checkExecFlag();
    m_ExecFlag = VqsParser::efRun;
}

void VqsParserImp::run(VqsValue& result)
{
    DBG_ASSERT(m_Lexer);
    PassScope pass(*this, m_LexerHeld);
    startPass();
    m_AnalyseMode = false;
    m_FuncDepth = m_IncludeDepth = m_CallDepth = m_ExprDepth = m_StmtDepth = 0;
    result = VqsValue();
    try {
        while (parseStatement(pmExecute, result)) {
        }
        // parseStatement also returns false at text that starts no statement, so only the end of
        // the file counts as success.
        if (cur() != VqsLexer::ttEOF)
            giveErrorMsg(L"End of file expected");
    } catch (const VqsBreakSignal&) {
        // A break with no loop around it unwinds as a signal up to here and becomes an ordinary
        // error.
        giveErrorMsg(L"Unexpected 'break' statement");
    } catch (const VqsThrowSignal& signal) {
        // A failed script assertion leaves as its own exception type; other thrown values go on to
        // the caller unchanged.
        if (signal.value.getClass() == &vqsAssertErrorClass)
            throw VqsAssertException(signal.message);
        throw;
    }
}

void VqsParserImp::analyse(VqsAnalyseStruct& analyse)
{
    DBG_ASSERT(m_Lexer);
    PassScope pass(*this, m_LexerHeld);
    startPass();
    m_AnalyseMode = true;
    m_AutoCompleteDone = m_CallTipDone = false;
    m_FuncDepth = m_IncludeDepth = m_CallDepth = m_ExprDepth = m_StmtDepth = 0;
    m_Analyse = &analyse;
    try {
        VqsValue value;
        // The same statement parser as in run, also in execute mode: m_AnalyseMode is what makes
        // it behave differently.
        while (parseStatement(pmExecute, value)) {
        }
        if (cur() != VqsLexer::ttEOF)
            giveErrorMsg(L"End of file expected");
    } catch (const Exceptions::ExceptionBase&) {
        m_AnalyseMode = false;
        m_Analyse = nullptr;
        throw;
    }
}

// Reads a single expression and does not ask for the end of the input after it. Unlike run and
// analyse it keeps the depth counts, so an evaluation during a paused run goes on from that run's
// nesting.
VqsValue VqsParserImp::evaluateExpr()
{
    DBG_ASSERT(m_Lexer);
    PassScope pass(*this, m_LexerHeld);
    startPass();
    m_AnalyseMode = false;
    VqsValueRef ref;
    parseAssignmentExpr(ref, pmExecute);
    return ref.getValue(this);
}

void VqsParserImp::setExecFlag(VqsParser::ExecFlag flag)
{
    std::lock_guard lock(m_ExecMutex);
    m_ExecFlag = flag;
    // Wakes a sleepUnlessStopped, which waits on this condition and then tests the flag again.
    m_ExecChanged.notify_all();
}

VqsParser::ExecFlag VqsParserImp::getExecFlag() const
{
    std::lock_guard lock(m_ExecMutex);
    return static_cast<VqsParser::ExecFlag>(m_ExecFlag.load());
}

void VqsParserImp::stopIfTerminated()
{
    std::lock_guard lock(m_ExecMutex);
    if (m_ExecFlag == VqsParser::efTerminate)
        throw VqsTerminateException(L"", tokenStart());
}

void VqsParserImp::sleepUnlessStopped(int ms)
{
    // The lexer mutex is released before the flag's mutex is taken and, by reverse destruction,
    // locked again only after that one is free. Waiting for the lexer while holding the flag's
    // mutex could deadlock with a pass that holds the lexer and wants the flag.
    LexerRelease release(*this);
    std::unique_lock lock(m_ExecMutex);
    // The condition is tested before waiting, so a flag set earlier ends the sleep at once. The
    // sleep itself throws nothing about a stop.
    m_ExecChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_ExecFlag != VqsParser::efRun; });
}

void VqsParserImp::reportExecStep(ParseMode mode, int kind)
{
    if (m_ExecCallback && mode == pmExecute && (!m_StepFilter || m_StepFilter(m_Parser, kind))) {
        // The callback gets a copy: an edit may move the lexer while the callback holds the thread.
        // The outermost step reuses one member's storage; a step inside a callback copies afresh.
        std::optional<VqsLexerPosBase> nested;
        VqsLexerPosBase& position = m_InStepCallback ? nested.emplace() : m_StepPosition;
        position = tokenStart();
        {
            const StepCallbackScope inside(m_InStepCallback);
            LexerRelease release(*this);
            m_ExecCallback(m_Parser, position, kind);
        }
        // The callback may have asked for a stop; the check comes after the block so that the
        // lexer is held again.
        checkExecFlag();
    }
    // The mode is not tested here, so an analysis records steps in skipped text too.
    if (m_AnalyseMode && m_Analyse)
        m_Analyse->m_StepPositions.push_back(VqsLexerPosUnmanaged(tokenStart()));
}

void VqsParserImp::giveError(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = vformatWide(format, args);
    va_end(args);
    // A text of 1030 characters loses its last 7; giveErrorMsg does not cut.
    if (text.size() > maxMessageLength)
        text.resize(maxMessageLength);
    m_Observer->SyntaxError(text.c_str());
}

void VqsParserImp::giveErrorMsg(const std::wstring& text)
{
    // The text is passed on as it is, so a "%" in a script's name stays a plain character.
    m_Observer->SyntaxError(text.c_str());
}

bool VqsParserImp::missingToken(Token token)
{
    giveError(L"%s expected", VqsLexer::token2str(token).c_str());
    return false;
}

void VqsParserImp::errorExprExpected()
{
    giveErrorMsg(L"Expression expected");
}

} // namespace Omrel::VQS
