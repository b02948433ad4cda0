// The expression levels from the comma down to the postfix operators.

#include "vqs/vqsparserimp.h"

#include "vqs/vqserrorbase.h"
#include "vqs/vqslocator.h"
#include "vqs/vqsrti.h"

#include <array>

namespace Omrel::VQS {

namespace {

using Token = VqsLexer::Token;

// The binary levels, loosest first. A token that is no binary operator has levelNone, below all.
enum BinaryLevel {
    levelNone,
    levelOr,
    levelAnd,
    levelBitOr,
    levelBitXor,
    levelBitAnd,
    levelCompare,
    levelArithm,
    levelTerm,
};

// Each token's binary level, read for every operand: a table, not a chain of tests.
constexpr std::array<BinaryLevel, VqsLexer::tokenCodeCount> binaryLevels = [] {
    std::array<BinaryLevel, VqsLexer::tokenCodeCount> levels{};
    levels[VqsLexer::ttOR] = levelOr;
    levels[VqsLexer::ttAND] = levelAnd;
    levels['|'] = levelBitOr;
    levels['^'] = levelBitXor;
    levels['&'] = levelBitAnd;
    for (const Token t : {VqsLexer::ttEQ, VqsLexer::ttNE, VqsLexer::ttLT, VqsLexer::ttLE, VqsLexer::ttGT,
                          VqsLexer::ttGE})
        levels[t] = levelCompare;
    levels['+'] = levels['-'] = levelArithm;
    levels['*'] = levels['/'] = levelTerm;
    return levels;
}();

BinaryLevel binaryLevel(Token t)
{
    return t >= 0 && t < VqsLexer::tokenCodeCount ? binaryLevels[t] : levelNone;
}

} // namespace

// expr -> assignexpr {',' assignexpr}
bool VqsParserImp::parseExpression(VqsValueRef& ref, ParseMode mode)
{
    if (!parseAssignmentExpr(ref, mode))
        return false;
    while (cur() == ',') {
        if (mode == pmExecute)
            ref.collapse(this);
        next();
        ref = VqsValueRef();
        if (!parseAssignmentExpr(ref, mode)) {
            errorExprExpected();
            return false;
        }
    }
    return true;
}

// assignexpr -> condexpr ['=' assignexpr]
bool VqsParserImp::parseAssignmentExpr(VqsValueRef& ref, ParseMode mode)
{
    checkAnalysePos();
    // Every nested expression (parentheses, literals, arguments, the operands of "=" and "?")
    // comes back here.
    const NestingLevel level = nestExpression();
    if (!level.entered())
        return false;
    if (!parseConditionalExpr(ref, mode))
        return false;
    if (cur() != '=')
        return true;
    if (mode == pmExecute && !m_AnalyseMode && !ref.isRef()) {
        giveErrorMsg(L"Cannot assign to a non-reference value");
        return true;
    }
    next();
    VqsValueRef right;
    if (!parseAssignmentExpr(right, mode)) {
        errorExprExpected();
        return false;
    }
    if (mode == pmExecute) {
        const VqsValue value = right.getValue(this);
        ref.setValue(value, this);
        // A component's property is the agent's: reading it back would be a request, and the
        // assignment changed nothing there.
        if (ref.base.getClass() == &vqsLocatorClass)
            ref.setPlain(value);
    }
    return true;
}

// condexpr -> orexpr ['?' assignexpr ':' assignexpr]
bool VqsParserImp::parseConditionalExpr(VqsValueRef& ref, ParseMode mode)
{
    const bool found = parseLogicORExpr(ref, mode);
    if (cur() != '?')
        return found;
    if (!found)
        return false;
    const bool condition = mode == pmExecute && ref.getValue(this).toBool();
    next();
    const ParseMode middleMode = mode == pmExecute && condition ? pmExecute : pmSkip;
    VqsValueRef middle;
    if (!parseAssignmentExpr(middle, middleMode)) {
        errorExprExpected();
        return false;
    }
    if (middleMode == pmExecute)
        ref.setPlain(middle.getValue(this));
    eatToken(':');
    const ParseMode lastMode = mode == pmSkip || condition ? pmSkip : mode;
    VqsValueRef last;
    if (!parseAssignmentExpr(last, lastMode)) {
        errorExprExpected();
        return false;
    }
    if (lastMode == pmExecute)
        ref.setPlain(last.getValue(this));
    ref.clearName();
    return true;
}

// orexpr -> unary {binop unary}, with the binary operators' precedence
bool VqsParserImp::parseLogicORExpr(VqsValueRef& ref, ParseMode mode)
{
    return parseBinaryExpr(levelOr, ref, mode);
}

// The levels from "||" down to "*" by precedence climbing: every operand is read once at the
// tightest level, and the operator after it goes straight to its own level. An operand that no
// operator follows, the usual case, returns at once instead of passing through eight levels.
// Each level's loop takes its operands from the level below it, as the chain of levels would.
bool VqsParserImp::parseBinaryExpr(int lowest, VqsValueRef& ref, ParseMode mode)
{
    if (!parseUnaryExpr(ref, mode))
        return false;
    for (;;) {
        // A level's loop ends on a token of a looser level or none, so this only ever loosens.
        const BinaryLevel level = binaryLevel(cur());
        if (level < lowest)
            return true;
        bool found = false;
        switch (level) {
        case levelOr:
            found = continueLogicLevel<VqsLexer::ttOR>(levelOr, ref, mode);
            break;
        case levelAnd:
            found = continueLogicLevel<VqsLexer::ttAND>(levelAnd, ref, mode);
            break;
        case levelBitOr:
            found = continueBitLevel<'|'>(levelBitOr, ref, mode);
            break;
        case levelBitXor:
            found = continueBitLevel<'^'>(levelBitXor, ref, mode);
            break;
        case levelBitAnd:
            found = continueBitLevel<'&'>(levelBitAnd, ref, mode);
            break;
        default:
            found = continueBinaryLevel(level, ref, mode);
        }
        if (!found)
            return false;
    }
}

template <VqsLexer::Token token>
bool VqsParserImp::continueLogicLevel(int level, VqsValueRef& ref, ParseMode mode)
{
    const bool isOr = token == VqsLexer::ttOR;
    bool accumulator = mode == pmExecute ? ref.getValue(this).toBool() : isOr;
    while (cur() == token) {
        next();
        // Operands that cannot change the result are only read: their calls are not made.
        const ParseMode operandMode = mode == pmSkip || accumulator == isOr ? pmSkip : pmExecute;
        VqsValueRef operand;
        if (!parseBinaryExpr(level + 1, operand, operandMode)) {
            errorExprExpected();
            return false;
        }
        if (operandMode == pmExecute)
            accumulator = operand.getValue(this).toBool();
    }
    if (mode == pmExecute)
        ref.setPlain(VqsValue(accumulator));
    return true;
}

template <VqsLexer::Token token>
bool VqsParserImp::continueBitLevel(int level, VqsValueRef& ref, ParseMode mode)
{
    int32_t accumulator = mode == pmExecute ? ref.getValue(this).toInt32() : 0;
    while (cur() == token) {
        next();
        VqsValueRef operand;
        if (!parseBinaryExpr(level + 1, operand, mode)) {
            errorExprExpected();
            return false;
        }
        if (mode == pmExecute) {
            const int32_t right = operand.getValue(this).toInt32();
            accumulator = token == '|' ? accumulator | right : token == '^' ? accumulator ^ right : accumulator & right;
        }
    }
    if (mode == pmExecute)
        ref.setPlain(VqsValue(static_cast<double>(accumulator)));
    return true;
}

bool VqsParserImp::continueBinaryLevel(int level, VqsValueRef& ref, ParseMode mode)
{
    while (binaryLevel(cur()) == level) {
        const Token token = cur();
        if (mode == pmSkip) {
            next();
            VqsValueRef operand;
            if (!parseBinaryExpr(level + 1, operand, pmSkip)) {
                errorExprExpected();
                return false;
            }
            continue;
        }
        VqsValue left = ref.getValue(this);
        const VqsBinaryOperFunc function = left.getClass()->findBinaryOper(token);
        if (!function && !m_AnalyseMode) {
            const std::wstring text =
                L"operator" + m_Lexer->getTokenString() + L" is not defined for type " + left.getClass()->name();
            m_Observer->SyntaxError(text.c_str());
            return false;
        }
        next();
        VqsValueRef operand;
        if (!parseBinaryExpr(level + 1, operand, pmExecute)) {
            errorExprExpected();
            return false;
        }
        const VqsValue right = operand.getValue(this);
        if (!function) {
            ref.setPlain(VqsValue());
            continue;
        }
        if (!evaluate([&] { function(m_Observer, left, right, token); }))
            return false;
        ref.setPlain(std::move(left));
    }
    return true;
}

// unary -> ('!' | '+' | '-' | '~' | '++' | '--' | 'typeof') unary | 'waitfor' assignexpr | postfix
bool VqsParserImp::parseUnaryExpr(VqsValueRef& ref, ParseMode mode)
{
    const Token token = cur();
    switch (token) {
    case '!':
    case '+':
    case '-':
    case '~':
    case VqsLexer::ttINC:
    case VqsLexer::ttDEC:
    case VqsLexer::ttTYPEOF:
        break;
    case VqsLexer::ttWAITFOR: {
        VqsValue result;
        parseWaitFor(mode, result);
        if (mode == pmExecute)
            ref.setPlain(std::move(result));
        return true;
    }
    default:
        return parsePostfixExpr(ref, mode);
    }
    next();
    // A chain of prefix operators nests without passing through an assignment expression.
    const NestingLevel level = nestExpression();
    if (!level.entered())
        return false;
    VqsValueRef operand;
    if (!parseUnaryExpr(operand, mode)) {
        errorExprExpected();
        return false;
    }
    if (mode != pmExecute) {
        ref = VqsValueRef();
        return true;
    }
    const VqsValue value = operand.getValue(this);
    switch (token) {
    case '!':
        ref.setPlain(VqsValue(!value.toBool()));
        break;
    case '+':
        ref.setPlain(VqsValue(value.toNumber()));
        break;
    case '-':
        ref.setPlain(VqsValue(-value.toNumber()));
        break;
    case '~':
        ref.setPlain(VqsValue(static_cast<double>(~value.toInt32())));
        break;
    case VqsLexer::ttTYPEOF:
        ref.setPlain(VqsValue(value.getClass()->typeName));
        break;
    default: {
        const VqsValue changed(value.toNumber() + (token == VqsLexer::ttINC ? 1 : -1));
        operand.setValue(changed, this);
        ref.setPlain(changed);
    }
    }
    return true;
}

// postfix -> arrowexpr ['++' | '--']
bool VqsParserImp::parsePostfixExpr(VqsValueRef& ref, ParseMode mode)
{
    if (!parseArrowExpr(ref, mode))
        return false;
    const Token token = cur();
    if (token != VqsLexer::ttINC && token != VqsLexer::ttDEC)
        return true;
    next();
    if (mode == pmExecute) {
        const double old = ref.getValue(this).toNumber();
        ref.setValue(VqsValue(old + (token == VqsLexer::ttINC ? 1 : -1)), this);
        ref.setPlain(VqsValue(old));
    }
    return true;
}

// assignexpr, as its value
bool VqsParserImp::parseAssignmentExprVal(VqsValue& value, ParseMode mode)
{
    VqsValueRef ref;
    if (!parseAssignmentExpr(ref, mode))
        return false;
    if (mode == pmExecute || m_AnalyseMode)
        value = ref.getValue(this);
    return true;
}

// assignexpr, reported as expected when missing
bool VqsParserImp::parseAssignmentExprMandatory(VqsValue& value, ParseMode mode)
{
    if (parseAssignmentExprVal(value, mode))
        return true;
    errorExprExpected();
    return false;
}

// forinit -> NAME '=' assignexpr | assignexpr
void VqsParserImp::parseAssignOper(ParseMode mode, VqsValue& value)
{
    if (cur() != VqsLexer::ttIDENT)
        return;
    const std::wstring name = m_Lexer->getIdentName();
    const VqsLexerPosBase start = tokenStart();
    next();
    if (cur() == '=') {
        parseAssign(name.c_str(), mode, value);
        return;
    }
    m_Lexer->setPosition(start);
    if (!parseAssignmentExprVal(value, mode))
        errorExprExpected();
}

// '=' assignexpr, after forinit's NAME
void VqsParserImp::parseAssign(const wchar_t* name, ParseMode mode, VqsValue& value)
{
    next();
    if (!parseAssignmentExprVal(value, mode)) {
        errorExprExpected();
        return;
    }
    // The initialiser of a for statement always names a global, whatever local there is.
    if (mode == pmExecute)
        m_Global.setProperty(m_Parser, name, value);
}

} // namespace Omrel::VQS
