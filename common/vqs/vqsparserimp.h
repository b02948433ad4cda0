#pragma once
// The interpreter's state and grammar. Every construct is one member taking a ParseMode: in
// pmExecute it performs what it reads, in pmSkip it only reads to the construct's end. An analysis
// pass runs in pmExecute with m_AnalyseMode set and leaves out every side effect.
//
// The grammar, whose rules open the parse functions ({x}: x any number of times, [x]: x or nothing):
//   script    -> {statement}
//   statement -> ';' | '{' {statement} '}' | 'debugger' | 'var' vars ';' | funcdecl | 'return' [expr] | 'break'
//              | 'if' '(' expr ')' statement ['else' statement] | 'while' '(' expr ')' statement
//              | 'do' statement 'while' '(' expr ')' ';'
//              | 'for' '(' ['var' vars | forinit] ';' [expr] ';' [expr] ')' statement
//              | 'switch' '(' expr ')' '{' {('case' expr | 'default') ':' {statement}} '}' | 'throw' expr
//              | 'try' statement ['catch' '(' NAME ')' statement] ['finally' statement] | 'include' expr ';'
//              | assignexpr ';'                            (';' may be left out before '}' and at the end)
//   vars -> NAME ['=' assignexpr] {',' NAME ['=' assignexpr]};   forinit -> [NAME '='] assignexpr
//   funcdecl -> 'function' [NAME] '(' [NAME {',' NAME}] ')' '{' {statement} '}'
//   expr -> assignexpr {',' assignexpr}
//   assignexpr -> unary {binop unary} ['?' assignexpr ':' assignexpr] ['=' assignexpr]
//   binop, loosest first -> '||' | '&&' | '|' | '^' | '&' | '==' '!=' '<' '<=' '>' '>=' | '+' '-' | '*' '/'
//   unary -> ('!' | '+' | '-' | '~' | '++' | '--' | 'typeof') unary | 'waitfor' assignexpr
//          | member {'->' member} ['=>' NAME {suffix}] ['++' | '--']
//   member -> primary {suffix};   suffix -> '.' NAME | '[' expr ']' | '(' [assignexpr {',' assignexpr}] ')'
//   primary -> '(' expr ')' | NAME | STRING | INT | FLOAT | REGEXP | 'null' | 'true' | 'false' | 'new' NAME | funcdecl
//            | '[' [assignexpr {',' assignexpr}] ']' | '{' [property ':' assignexpr {',' property ':' assignexpr}] '}'
//   property -> NAME | STRING | INT

#include "omrellib/_vector.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqslexer.h"
#include "vqs/vqslexerimp.h"
#include "vqs/vqsparser.h"
#include "vqs/vqsscopecache.h"
#include "vqs/vqsvalueref.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Omrel::VQS {

class VqsGlobalImp;
class NestingLevel;

class VqsParserImp {
public:
    enum ParseMode { pmExecute = 0, pmSkip = 1 };
    using Token = VqsLexer::Token;

    static constexpr int maxCallDepth = 128;
    static constexpr int maxIncludeDepth = 64;
    // How deeply the text of one script or function body may nest; a call starts its body afresh.
    // A body at both limits fits the smallest stack a parse runs on (a main thread's 8 MB) with
    // room to spare, and maxCallDepth such bodies fit the script thread's (vqsScriptStackSize).
    static constexpr int maxExprDepth = 100;
    static constexpr int maxStmtDepth = 200;

    VqsParserImp(VqsParser* parser, VqsRuntimeErrorObserver* observer);
    ~VqsParserImp();

    // Frame.
    void setInput(VqsInputStream* stream);
    void resetInput();
    void releaseVars();
    void clearVars();
    void run(VqsValue& result);
    void analyse(VqsAnalyseStruct& analyse);
    VqsValue evaluateExpr();
    void setExecFlag(VqsParser::ExecFlag flag);
    VqsParser::ExecFlag getExecFlag() const;
    // Inline: every statement and operand asks.
    void checkExecFlag()
    {
        // The flag is written under the mutex; a lock-free look first keeps the lock off every statement.
        if (m_ExecFlag.load(std::memory_order_acquire) != VqsParser::efRun)
            stopIfTerminated();
    }
    void reportExecStep(ParseMode mode, int kind);
    void giveError(const wchar_t* format, ...);
    void giveErrorMsg(const std::wstring& text);
    bool eatToken(Token token)
    {
        if (cur() != token)
            return missingToken(token);
        next();
        return true;
    }
    void errorExprExpected();
    const VqsLexerPosBase& tokenStart() const { return m_Lexer ? m_Lexer->imp().m_TokenStart : noInput; }
    // Where reading stands in the token start's file, right behind the current token.
    int readOffset() const { return m_Lexer->imp().m_Input->getPosition(); }
    VqsGlobalImp* globalImp() const;
    // One more level of expression or statement nesting; not entered at the limit, which is reported.
    inline NestingLevel nestExpression();
    inline NestingLevel nestStatement();
    // Runs an operator or a method of a value. An exception of the foundation library that it lets
    // out, such as a date that does not exist, is no script exception: it becomes the error
    // "evaluation error, " and its message, and the result is false.
    template <class Operation>
    bool evaluate(Operation&& operation)
    {
        try {
            operation();
            return true;
        } catch (const VqsException&) {
            throw;
        } catch (const Exceptions::ExceptionBase& e) {
            giveErrorMsg(L"evaluation error, " + e.message);
            return false;
        }
    }

    // Variables.
    bool getVarValue(const std::wstring& name, VqsValue& out) const;
    // Where a variable lives: the innermost call's locals, else the globals; null when neither has it.
    VqsValueStored* variableSlot(const std::wstring& name, NameStorage storage) const;
    void setVarValue(const std::wstring& name, const VqsValue& value, bool declare,
                     NameStorage storage = NameStorage::temporary);
    bool parsePropertyName(std::wstring& name);

    // Statements.
    bool parseStatement(ParseMode mode, VqsValue& value);
    void parseSemicolon();
    void parseVar(ParseMode mode);
    void parseIf(ParseMode mode);
    void parseWhile(ParseMode mode);
    void parseDo(ParseMode mode);
    void parseFor(ParseMode mode);
    void parseSwitch(ParseMode mode);
    bool parseCaseExpressions(ParseMode mode, const VqsValue& switchValue, bool defaultSeen);
    void parseMultipleCaseStatements(ParseMode mode, bool defaultSeen);
    void parseCaseStatementList(ParseMode mode);
    void parseTry(ParseMode mode);
    void parseThrow(ParseMode mode);
    void parseReturn(ParseMode mode);
    void parseBreak(ParseMode mode);

    // Functions, include, waitfor.
    VqsValue parseFuncDecl(ParseMode mode, bool isExpression);
    VqsValue execFuncCall(VqsFuncImp* func, const VqsValueVector& args);
    void parseInclude(ParseMode mode);
    void parseWaitFor(ParseMode mode, VqsValue& value);

    // Expressions.
    bool parseExpression(VqsValueRef& ref, ParseMode mode);
    bool parseAssignmentExpr(VqsValueRef& ref, ParseMode mode);
    bool parseConditionalExpr(VqsValueRef& ref, ParseMode mode);
    // "||" and every tighter binary level down to "*".
    bool parseLogicORExpr(VqsValueRef& ref, ParseMode mode);
    bool parseUnaryExpr(VqsValueRef& ref, ParseMode mode);
    bool parsePostfixExpr(VqsValueRef& ref, ParseMode mode);
    bool parseAssignmentExprVal(VqsValue& value, ParseMode mode);
    bool parseAssignmentExprMandatory(VqsValue& value, ParseMode mode);
    void parseAssignOper(ParseMode mode, VqsValue& value);
    void parseAssign(const wchar_t* name, ParseMode mode, VqsValue& value);

    // Member access, calls, literals.
    bool parseArrowExpr(VqsValueRef& ref, ParseMode mode);
    bool parsePrimaryExpr(VqsValueRef& ref, ParseMode mode);
    bool parseMemberListElemExpr(VqsValueRef& ref, ParseMode mode, Token token);
    bool parseArguments(VqsValue& base, const std::wstring& name, VqsValueVector& args, ParseMode mode);
    bool parseObjectLiteral(VqsValue& value, ParseMode mode);
    bool parseArrayLiteral(VqsValue& value, ParseMode mode);

    // Analysis hooks; the completion and call-tip work of an analysis pass hangs here. Every
    // statement, expression and call passes the inline ones, which a run leaves at once.
    void checkAnalysePos()
    {
        if (m_AnalyseMode)
            analysePos();
    }
    void analyseMemberCompletion(const VqsValueRef& ref);
    void analyseNewCompletion();
    void analyseCallTip(VqsValue& base, const std::wstring& name, const VqsLexerPosUnmanaged& callStart, int index)
    {
        if (m_AnalyseMode)
            analyseCallTipPos(base, name, callStart, index);
    }
    void analyseCallEnd()
    {
        if (m_AnalyseMode)
            analyseCallEndPos();
    }
    void addObjectAutoCompleteList(VqsValue& value);

    Token cur() const { return m_Lexer->getCurToken(); }
    Token next() { return m_Lexer->imp().getNextToken(); }

    VqsParser* m_Parser;
    std::unique_ptr<VqsLexer> m_Lexer;
    VqsRuntimeErrorObserver* m_Observer;
    VqsValue m_Global;
    VqsValue* m_Locals = nullptr;
    // Locals objects of ended calls that nothing else kept, emptied for the next calls.
    std::vector<VqsValue> m_SpareLocals;
    // Return positions of ended calls, for the next calls; parked, and let go when the outermost pass ends.
    std::vector<std::unique_ptr<VqsLexerPos>> m_SpareReturnPositions;
    int32_t m_FuncDepth = 0;
    int32_t m_IncludeDepth = 0;
    int32_t m_CallDepth = 0;
    int32_t m_ExprDepth = 0;
    int32_t m_StmtDepth = 0;
    mutable std::recursive_mutex m_ExecMutex;
    // Written under m_ExecMutex; read without it on the owning thread's hot path.
    std::atomic<int> m_ExecFlag{VqsParser::efRun};
    std::condition_variable_any m_ExecChanged;
    VqsParser::ExecCallback m_ExecCallback = nullptr;
    VqsParser::StepFilter m_StepFilter = nullptr;
    VqsLexerPosBase m_StepPosition; // what the outermost running callback was given
    bool m_InStepCallback = false;
    std::wstring m_IncludePath;
    Containers::VectorPtr<VqsLexerPosUnmanagedList, true> m_CallArgsPos;
    size_t m_CallArgsDepth = 0; // the lists in use, from the front of m_CallArgsPos
    Containers::VectorPtr<VqsValueVector, true> m_CallArgValues; // beside m_CallArgsPos
    bool m_AnalyseMode = false;
    bool m_AutoCompleteDone = false;
    bool m_CallTipDone = false;
    VqsAnalyseStruct* m_Analyse = nullptr;
    RecursionSet m_RecursionSet;
    // Set by an executed return: every construct between it and the call ends at once, running
    // nothing more, and the call takes the value.
    bool m_Returning = false;
    VqsValue m_ReturnValue;
    mutable VqsScopeCache m_ScopeCache;
    std::recursive_mutex m_LexerMutex;
    bool m_LexerHeld = false; // by the owning thread, for the current pass

private:
    static inline const VqsLexerPosBase noInput;

    void stopIfTerminated();
    // Reports the token as expected; false.
    bool missingToken(Token token);

    // The one place that locks the lexer for a pass and lets go of it while the thread waits.
    friend class LexerRelease;

    // An operand, then the operators of `lowest` and every tighter binary level after it.
    bool parseBinaryExpr(int lowest, VqsValueRef& ref, ParseMode mode);
    // One level's operators, with its first operand in ref; its other operands come from the level below.
    template <Token token>
    bool continueLogicLevel(int level, VqsValueRef& ref, ParseMode mode);
    template <Token token>
    bool continueBitLevel(int level, VqsValueRef& ref, ParseMode mode);
    // Comparison, additive or multiplicative operators: the class of the left value defines them.
    bool continueBinaryLevel(int level, VqsValueRef& ref, ParseMode mode);
    bool parseMemberExpr(VqsValueRef& ref, ParseMode mode);
    bool parseNew(VqsValueRef& ref, ParseMode mode);
    bool parseCall(VqsValueRef& ref, ParseMode mode);
    // A call of a plain name in the locals or the globals: the scope's built-in methods as its class
    // dispatches them, its script functions straight from the variable slot.
    enum class ScopeMethod { none, builtIn, function };
    ScopeMethod scopeMethod(VqsObjectImp* scope, const std::wstring& name, NameStorage storage) const;
    VqsValue callInScope(VqsObjectImp* scope, const std::wstring& name, NameStorage storage, ScopeMethod method,
                         const VqsValueVector& args);
    void analysePos();
    void analyseCallTipPos(VqsValue& base, const std::wstring& name, const VqsLexerPosUnmanaged& callStart, int index);
    void analyseCallEndPos();
    void analyseFuncBody(const Containers::Vector<std::wstring>& params, const VqsLexerPosBase& bodyPos);
    // Whether a hook may still settle what its flag guards in this pass.
    bool analysisOpen(bool settled) const;
    bool inAnalysedFile(const VqsLexerPosBase& pos) const;
    // Behind a "." or "new": whether the word after it holds the caret, and where that word starts.
    bool caretInNextWord(VqsLexerPosUnmanaged& wordStart);
    // Where the current token starts, for comparing with the caret.
    int tokenLimitOffset() const;
    // The pass preamble of run, analyse and evaluateExpr: a stop request ends it, else the flag clears.
    void startPass();
    // Sleeps up to ms, waking early when a stop is requested.
    void sleepUnlessStopped(int ms);
};

// One level of expression or statement nesting for its lifetime. At the limit it reports the error
// and counts nothing; the construct then stops there instead of recursing on.
class NestingLevel {
public:
    NestingLevel(VqsParserImp& imp, int32_t& depth, int32_t limit, const wchar_t* error)
        : depth(depth), counted(depth < limit)
    {
        if (counted)
            ++depth;
        else
            imp.giveErrorMsg(error);
    }
    ~NestingLevel()
    {
        if (counted)
            --depth;
    }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

    bool entered() const { return counted; }

private:
    int32_t& depth;
    bool counted;
};

NestingLevel VqsParserImp::nestExpression()
{
    return NestingLevel(*this, m_ExprDepth, maxExprDepth,
                        L"Maximum expression nesting reached, split the expression into smaller ones");
}

NestingLevel VqsParserImp::nestStatement()
{
    return NestingLevel(*this, m_StmtDepth, maxStmtDepth,
                        L"Maximum statement nesting reached, move inner statements into functions");
}

// Lets go of the parser's lexer for a scope in which the owning thread waits, and takes it back.
class LexerRelease {
public:
    explicit LexerRelease(VqsParserImp& imp);
    ~LexerRelease();
    LexerRelease(const LexerRelease&) = delete;
    LexerRelease& operator=(const LexerRelease&) = delete;

private:
    VqsParserImp& imp;
};

} // namespace Omrel::VQS
