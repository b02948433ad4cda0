// Function declarations and expressions, and calls that run a body from its saved position.

#include "vqs/vqsparserimp.h"

#include "vqs/vqsfunc.h"

namespace Omrel::VQS {

namespace {

// What an earlier call left for reuse, else a new one from make.
template <class Spare, class Make>
Spare takeSpare(std::vector<Spare>& spares, Make make)
{
    if (spares.empty())
        return make();
    Spare spare = std::move(spares.back());
    spares.pop_back();
    return spare;
}

VqsValue takeLocals(VqsParserImp& imp)
{
    return takeSpare(imp.m_SpareLocals, [] { return VqsValue::newComplex(new VqsObjectImp); });
}

// Where an ended call's return position waits for the next call: still registered, so that the next
// call in the same file needs no round trip to the source provider, and before every edit range.
constexpr int parkedOffset = -1;

// Registered at the caller's read position.
std::unique_ptr<VqsLexerPos> takeReturnPosition(VqsParserImp& imp)
{
    auto pos = takeSpare(imp.m_SpareReturnPositions, [] { return std::make_unique<VqsLexerPos>(); });
    *pos = imp.tokenStart();
    return pos;
}

// The caller's state around one call or one analysis of a body: locals, function and call depth,
// and the lexer back where the caller was reading, however the body ends.
class CallFrame {
public:
    explicit CallFrame(VqsParserImp& imp)
        : imp(imp), locals(takeLocals(imp)), savedLocals(imp.m_Locals),
          savedFuncDepth(imp.m_FuncDepth), returnPos(takeReturnPosition(imp))
    {
        imp.m_Locals = &locals;
        imp.m_FuncDepth = 1;
        ++imp.m_CallDepth;
    }
    ~CallFrame()
    {
        --imp.m_CallDepth;
        imp.m_FuncDepth = savedFuncDepth;
        imp.m_Locals = savedLocals;
        if (localsImp()->emptyForReuse())
            imp.m_SpareLocals.push_back(std::move(locals));
        returnPos->m_Offset = parkedOffset;
        imp.m_SpareReturnPositions.push_back(std::move(returnPos));
    }
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;

    // Runs the body text at bodyPos; the value of a return statement, else null. bodyPos is read
    // before the body runs, which may drop the last reference to the function that holds it.
    VqsValue runBody(const VqsLexerPosBase& bodyPos)
    {
        VqsValue result;
        try {
            imp.m_Lexer->setPosition(bodyPos);
            imp.eatToken('{');
            VqsValue value;
            while (imp.parseStatement(VqsParserImp::pmExecute, value) && !imp.m_Returning) {
            }
            if (imp.m_Returning) {
                result = std::move(imp.m_ReturnValue);
                imp.m_Returning = false;
            } else {
                imp.reportExecStep(VqsParserImp::pmExecute, VqsParser::skBlockEnd);
                imp.eatToken('}');
            }
        } catch (const Exceptions::ExceptionBase&) {
            imp.m_Returning = false;
            imp.m_ReturnValue = VqsValue();
            imp.m_Lexer->setPosition(*returnPos);
            throw;
        }
        imp.m_Lexer->setPosition(*returnPos);
        return result;
    }

    VqsObjectImp* localsImp() const { return static_cast<VqsObjectImp*>(locals.getImp()); }

    VqsParserImp& imp;
    VqsValue locals;

private:
    VqsValue* savedLocals;
    int32_t savedFuncDepth;
    // Registered: a run paused inside the call follows edits of the caller's text.
    std::unique_ptr<VqsLexerPos> returnPos;
};

// A called body is a text of its own: its nesting starts afresh, and the caller's is back after it.
// An analysed body is not: it is read where it is declared.
class FreshNesting {
public:
    explicit FreshNesting(VqsParserImp& imp) : imp(imp), exprDepth(imp.m_ExprDepth), stmtDepth(imp.m_StmtDepth)
    {
        imp.m_ExprDepth = imp.m_StmtDepth = 0;
    }
    ~FreshNesting()
    {
        imp.m_ExprDepth = exprDepth;
        imp.m_StmtDepth = stmtDepth;
    }
    FreshNesting(const FreshNesting&) = delete;
    FreshNesting& operator=(const FreshNesting&) = delete;

private:
    VqsParserImp& imp;
    int32_t exprDepth;
    int32_t stmtDepth;
};

} // namespace

// funcdecl -> 'function' NAME params body; as an expression the NAME may be left out
// params -> '(' [NAME {',' NAME}] ')', body -> '{' {statement} '}'
VqsValue VqsParserImp::parseFuncDecl(ParseMode mode, bool isExpression)
{
    const std::wstring description = m_Lexer->wasCommentBeforeCurToken() ? m_Lexer->getLastComment() : std::wstring();
    if (!isExpression && m_FuncDepth != 0) {
        giveErrorMsg(L"function declartion is only allowed in global scope");
        next();
        return VqsValue();
    }
    next();
    std::wstring name;
    if (cur() == VqsLexer::ttIDENT) {
        name = m_Lexer->getIdentName();
        next();
    } else if (!isExpression) {
        giveErrorMsg(L"identifier expected");
        return VqsValue();
    }
    eatToken('(');
    Containers::Vector<std::wstring> params;
    while (cur() == VqsLexer::ttIDENT) {
        if (mode == pmExecute) {
            const std::wstring param = m_Lexer->getIdentName();
            if (std::find(params.begin(), params.end(), param) != params.end())
                giveErrorMsg(L"duplicate variable definition");
            params.push_back(param);
        }
        next();
        if (cur() == ',') {
            next();
            if (cur() != VqsLexer::ttIDENT) {
                giveErrorMsg(L"identifier expected");
                return VqsValue();
            }
        }
    }
    eatToken(')');
    const VqsLexerPosBase bodyPos = tokenStart();
    {
        // Read past the body once; a skip records no step positions, so the analysis flag is off.
        struct SkipScope {
            VqsParserImp& imp;
            bool analyse;
            explicit SkipScope(VqsParserImp& imp) : imp(imp), analyse(imp.m_AnalyseMode)
            {
                ++imp.m_FuncDepth;
                imp.m_AnalyseMode = false;
            }
            ~SkipScope()
            {
                --imp.m_FuncDepth;
                imp.m_AnalyseMode = analyse;
            }
        } skip(*this);
        eatToken('{');
        VqsValue value;
        while (parseStatement(pmSkip, value)) {
        }
        reportExecStep(pmSkip, VqsParser::skStep);
        eatToken('}');
    }
    VqsValue result;
    if (mode == pmExecute) {
        auto* func = new VqsFuncImp;
        result = VqsValue::newComplex(func);
        func->bodyPos = bodyPos;
        func->endPos = tokenStart();
        func->params = params;
        func->description = description;
        if (!isExpression)
            m_Global.setProperty(m_Parser, name, result);
    }
    if (m_AnalyseMode)
        analyseFuncBody(params, bodyPos);
    return result;
}

VqsValue VqsParserImp::execFuncCall(VqsFuncImp* func, const VqsValueVector& args)
{
    if (m_AnalyseMode)
        return VqsValue();
    if (m_CallDepth >= maxCallDepth) {
        giveErrorMsg(L"Maximum function call nesting reached, possible endless recursion detected");
        return VqsValue();
    }
    FreshNesting nesting(*this);
    CallFrame frame(*this);
    frame.localsImp()->bindNames(func->params, args);
    return frame.runBody(func->bodyPos);
}

void VqsParserImp::analyseFuncBody(const Containers::Vector<std::wstring>& params, const VqsLexerPosBase& bodyPos)
{
    CallFrame frame(*this);
    frame.localsImp()->bindNames(params, VqsValueVector());
    frame.runBody(bodyPos);
}

} // namespace Omrel::VQS
