#pragma once
// The script interpreter: a one-pass recursive-descent parser that executes while it reads.
// Loops, calls, includes and waits move its lexer back to saved source positions and read the
// text again, so a paused run follows edits of its script. One thread owns a parser; other
// threads touch only its execution flag.

#include "vqs/vqsparserbase.h"
#include "vqs/vqsstopcheck.h"
#include "vqs/vqsvalue.h"

#include <memory>
#include <mutex>
#include <string>

namespace Omrel::VQS {

class VqsInputStream;
class VqsLexer;
class VqsParserImp;
struct VqsAnalyseStruct;

class VqsParser : public VqsParserBase, public VqsStopCheck {
public:
    enum ExecFlag : int { efRun = 0, efTerminate = 1 };
    // Kind bits: 0 an ordinary step, 1 a debugger statement, 2 a waitfor time-out, 4 an ordinary step
    // that closes a block (no further statement).
    enum StepKind : int { skStep = 0, skDebugger = 1, skWaitForTimeout = 2, skBlockEnd = 4 };
    using ExecCallback = void (*)(VqsParser* parser, const VqsLexerPosBase& position, int kind);
    // Whether a step of that kind needs the callback now; a step it declines skips the callback and
    // keeps the lexer, which spares an ordinary run two lock round trips per statement.
    using StepFilter = bool (*)(VqsParser* parser, int kind);

    explicit VqsParser(VqsRuntimeErrorObserver* observer);
    ~VqsParser() override;
    VqsParser(const VqsParser&) = delete;
    VqsParser& operator=(const VqsParser&) = delete;

    // Null lets go of the stream: its tokens can go with its next change.
    void setInput(VqsInputStream* stream);
    void resetInput();
    // A fresh Global object: nothing of the variables before survives.
    void clearVars();
    // Lets go of the Global object, and with it whatever only the variables held, making none; until the
    // next clearVars nothing may run or read a variable.
    void releaseVars();
    VqsLexer* getLexer() const;
    VqsValue getGlobalObject() const;
    VqsRuntimeErrorObserver* getObserver() const override;
    bool isAnalyseMode() const override;
    VqsLexerPosBase tokenStartPosition() const override;
    // The position the step callback was given last: the start of the statement being run.
    VqsLexerPosBase stepPosition() const;
    RecursionSet& recursionSet() override;

    void setExecCallback(ExecCallback callback);
    void setStepFilter(StepFilter filter);
    // Any thread; the owning thread sees a 1 at its next statement, operand, step or wait.
    void setExecFlag(ExecFlag flag);
    ExecFlag getExecFlag() const;
    void checkExecFlag() override;

    void run(VqsValue& result);
    void analyse(VqsAnalyseStruct& analyse);
    VqsValue evaluateExpr();
    VqsValue execFuncCall(VqsFuncImp* func, const VqsValueVector& args) override;

    bool getVarValue(const std::wstring& name, VqsValue& out) const;
    void setVarValue(const std::wstring& name, const VqsValue& value);
    void setIncludePath(const std::wstring& folder);
    // Positions of the argument text of the innermost call being made.
    const VqsLexerPosUnmanagedList* getCurCallArgsPos() const;

    // Held by the owning thread while it parses, released while the execution callback runs and
    // while a waitfor sleeps. Another thread that moves this parser's lexer (an edit of the script
    // pushed into the source provider) or reads it takes it first, before the provider's lock, so
    // it never meets the owner half-way through a token. To reach an analysing parser quickly,
    // set its execution flag first: the pass ends at its next statement and lets go.
    std::recursive_mutex& lexerMutex();

private:
    std::unique_ptr<VqsParserImp> m_Imp;
};

} // namespace Omrel::VQS
