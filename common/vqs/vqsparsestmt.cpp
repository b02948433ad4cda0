// Statements and control flow. Loops and switches save registered source positions and move the
// lexer back to them; break and throw travel as exceptions, a return as the parser's returning flag.

#include "vqs/vqsparserimp.h"

#include "vqs/vqssignals.h"

#include <optional>

namespace Omrel::VQS {

namespace {
const wchar_t* const statementExpected = L"operator expected";
} // namespace

// statement -> ';' | '{' {statement} '}' | 'debugger' | 'var' vars ';' | ifstmt | whilestmt | dostmt | forstmt
//              | funcdecl | returnstmt | includestmt | switchstmt | 'break' | trystmt | throwstmt | assignexpr ';'
bool VqsParserImp::parseStatement(ParseMode mode, VqsValue& value)
{
    // Asked before each statement, so a stop request also ends a loop whose condition stays true.
    checkExecFlag();
    checkAnalysePos();
    // False here means that no statement is left and reports nothing. The block and clause loops
    // end on it, while a construct that needs a statement, such as an if, turns it into an error.
    if (cur() == '}' || cur() == VqsLexer::ttEOF)
        return false;
    // The level is given back by its destructor, so the depth count stays right when a break or
    // throw signal unwinds through nested statements.
    const NestingLevel level = nestStatement();
    if (!level.entered())
        return false;
    switch (cur()) {
    case ';':
        next();
        return true;
    case '{':
        eatToken('{');
        // The loop ends at '}' or the end of the text, where parseStatement returns false, or as
        // soon as a statement has executed a return.
        while (parseStatement(mode, value) && !m_Returning) {
        }
        // After a return the lexer still stands inside the block, so there is no closing brace to
        // read here.
        if (m_Returning)
            return true;
        reportExecStep(mode, VqsParser::skBlockEnd);
        eatToken('}');
        return true;
    case VqsLexer::ttDEBUGGER:
        next();
        reportExecStep(mode, VqsParser::skDebugger);
        return true;
    default:
        break;
    }
    reportExecStep(mode, VqsParser::skStep);
    switch (cur()) {
    case VqsLexer::ttVAR:
        // Only an expression statement leaves a value. The statements below reset it, before or
        // after their work, while a block keeps what its last inner statement left and ';' leaves
        // the value untouched.
        value = VqsValue();
        parseVar(mode);
        parseSemicolon();
        return true;
    case VqsLexer::ttWHILE:
        value = VqsValue();
        parseWhile(mode);
        return true;
    case VqsLexer::ttFOR:
        value = VqsValue();
        parseFor(mode);
        return true;
    case VqsLexer::ttIF:
        value = VqsValue();
        parseIf(mode);
        return true;
    case VqsLexer::ttDO:
        value = VqsValue();
        parseDo(mode);
        return true;
    case VqsLexer::ttFUNCTION:
        parseFuncDecl(mode, false);
        break;
    case VqsLexer::ttRETURN:
        parseReturn(mode);
        break;
    case VqsLexer::ttINCLUDE:
        parseInclude(mode);
        break;
    case VqsLexer::ttSWITCH:
        parseSwitch(mode);
        break;
    case VqsLexer::ttBREAK:
        parseBreak(mode);
        break;
    case VqsLexer::ttTRY:
        parseTry(mode);
        break;
    case VqsLexer::ttTHROW:
        parseThrow(mode);
        break;
    default:
        if (!parseAssignmentExprVal(value, mode)) {
            errorExprExpected();
            return false;
        }
        if (cur() != VqsLexer::ttEOF)
            parseSemicolon();
        return true;
    }
    value = VqsValue();
    return true;
}

// ';', which may be left out before '}' and at the end of the text
void VqsParserImp::parseSemicolon()
{
    // A '}' is accepted but not read, because the enclosing block or switch still has to find it.
    if (cur() == ';')
        next();
    else if (cur() != '}' && cur() != VqsLexer::ttEOF)
        giveErrorMsg(L"; expected");
}

// 'var' vars, vars -> NAME ['=' assignexpr] {',' NAME ['=' assignexpr]}
void VqsParserImp::parseVar(ParseMode mode)
{
    // Also called for the header of a for loop, so it stops at the token after the list and leaves
    // the ';' to the caller.
    next();
    for (;;) {
        if (cur() != VqsLexer::ttIDENT) {
            giveErrorMsg(L"identifier expected");
            return;
        }
        // Copied before next(), which moves the lexer on to another token.
        const std::wstring name = m_Lexer->getIdentName();
        next();
        if (cur() == '=') {
            next();
            VqsValue value;
            if (!parseAssignmentExprMandatory(value, mode))
                return;
            // Only a name with an initialiser is stored: 'var a, b = 2' calls setVarValue for b
            // alone. An analysis stores it in skipped code too.
            if (mode == pmExecute || m_AnalyseMode)
                setVarValue(name, value, true);
        }
        if (cur() != ',')
            return;
        next();
    }
}

// ifstmt -> 'if' '(' expr ')' statement ['else' statement]
void VqsParserImp::parseIf(ParseMode mode)
{
    next();
    if (!eatToken('('))
        return;
    VqsValueRef condition;
    if (!parseExpression(condition, mode)) {
        errorExprExpected();
        return;
    }
    // In pmSkip the condition is only read, never asked for its value, and truth stays false.
    const bool truth = mode == pmExecute && condition.getValue(this).toBool();
    if (!eatToken(')'))
        return;
    VqsValue value;
    // One branch runs and the other is read over: with a false condition thenMode is pmSkip and
    // elseMode pmExecute. When the whole statement is skipped, both are pmSkip. An analysis visits
    // both branches in pmExecute, whatever the condition says.
    const ParseMode thenMode = (mode == pmExecute && truth) || m_AnalyseMode ? pmExecute : pmSkip;
    if (!parseStatement(thenMode, value)) {
        giveErrorMsg(statementExpected);
        return;
    }
    // After a return the current token lies somewhere inside the branch, so it must not be tested
    // for 'else'.
    if (m_Returning || cur() != VqsLexer::ttELSE)
        return;
    next();
    const ParseMode elseMode = (mode == pmExecute && !truth) || m_AnalyseMode ? pmExecute : pmSkip;
    if (!parseStatement(elseMode, value))
        giveErrorMsg(statementExpected);
}

// whilestmt -> 'while' '(' expr ')' statement
void VqsParserImp::parseWhile(ParseMode mode)
{
    // The loop runs by reading its source again. With i at 0, 'while (i < 2) i++;' runs the body
    // and records endPos, goes back and runs it again, then finds 2 < 2 false and jumps to endPos.
    // In pmSkip, truth is false at once, so condition and body are read over a single time.
    next();
    VqsLexerPos conditionPos, bodyPos, endPos;
    bool endKnown = false;
    // Taken at the '(' behind 'while', because every pass starts by reading that token.
    if (mode == pmExecute)
        conditionPos = tokenStart();
    VqsValue value;
    for (;;) {
        reportExecStep(mode, VqsParser::skStep);
        if (!eatToken('('))
            return;
        VqsValueRef condition;
        if (!parseExpression(condition, mode)) {
            errorExprExpected();
            return;
        }
        const bool truth = mode == pmExecute && condition.getValue(this).toBool();
        if (!eatToken(')'))
            return;
        if (!truth) {
            // After a completed pass the end is known and a jump is enough. When the first test
            // already fails, the body has to be read over to find the end.
            if (endKnown)
                m_Lexer->setPosition(endPos);
            else if (!parseStatement(pmSkip, value))
                giveErrorMsg(statementExpected);
            return;
        }
        if (!endKnown)
            bodyPos = tokenStart();
        try {
            if (!parseStatement(pmExecute, value)) {
                giveErrorMsg(statementExpected);
                return;
            }
        } catch (const VqsBreakSignal&) {
            // The break may come from deep inside the body, so the lexer's place is of no use. In
            // the first pass the end is not known yet, and the body is read again from its start
            // without running it.
            if (endKnown) {
                m_Lexer->setPosition(endPos);
            } else {
                m_Lexer->setPosition(bodyPos);
                parseStatement(pmSkip, value);
            }
            return;
        }
        if (m_AnalyseMode || m_Returning)
            return;
        if (!endKnown) {
            // A body that ran to its end leaves the lexer on the first token after the loop.
            endPos = tokenStart();
            endKnown = true;
        }
        m_Lexer->setPosition(conditionPos);
    }
}

// dostmt -> 'do' statement 'while' '(' expr ')' ';'
void VqsParserImp::parseDo(ParseMode mode)
{
    // In contrast to the while loop, 'do' has not been read yet: startPos points at it and each
    // pass reads it again.
    VqsLexerPos startPos, bodyPos, endPos;
    bool endKnown = false;
    if (mode == pmExecute)
        startPos = tokenStart();
    VqsValue value;
    for (;;) {
        reportExecStep(mode, VqsParser::skStep);
        eatToken(VqsLexer::ttDO);
        if (mode == pmExecute && !endKnown)
            bodyPos = tokenStart();
        try {
            // The body gets the mode of the statement itself, since it comes before the condition
            // and runs at least once.
            if (!parseStatement(mode, value)) {
                giveErrorMsg(statementExpected);
                return;
            }
        } catch (const VqsBreakSignal&) {
            // Both ways arrive just before the closing ';', which parseSemicolon then reads. In
            // the first pass that means reading over the body and also the 'while' with its
            // condition.
            if (endKnown) {
                m_Lexer->setPosition(endPos);
            } else {
                m_Lexer->setPosition(bodyPos);
                parseStatement(pmSkip, value);
                eatToken(VqsLexer::ttWHILE);
                eatToken('(');
                VqsValueRef skipped;
                parseExpression(skipped, pmSkip);
                eatToken(')');
            }
            parseSemicolon();
            return;
        }
        if (m_Returning)
            return;
        if (!eatToken(VqsLexer::ttWHILE) || !eatToken('('))
            return;
        VqsValueRef condition;
        if (!parseExpression(condition, mode)) {
            errorExprExpected();
            return;
        }
        const bool truth = mode == pmExecute && condition.getValue(this).toBool();
        if (!eatToken(')'))
            return;
        if (!truth || m_AnalyseMode) {
            parseSemicolon();
            return;
        }
        if (!endKnown) {
            // Recorded after the ')' of the condition. Only a break in a later pass needs it,
            // because a false condition leaves the lexer there anyway.
            endPos = tokenStart();
            endKnown = true;
        }
        m_Lexer->setPosition(startPos);
    }
}

// forstmt -> 'for' '(' ['var' vars | forinit] ';' [expr] ';' [expr] ')' statement
void VqsParserImp::parseFor(ParseMode mode)
{
    next();
    if (cur() != '(') {
        giveErrorMsg(L"( expected");
        return;
    }
    next();
    VqsValue value;
    if (cur() == VqsLexer::ttVAR)
        parseVar(mode);
    else
        parseAssignOper(mode, value);
    // Each position points at the token that is read right after the jump: conditionPos at the
    // first ';', updatePos at the second ';', bodyPos at the ')', endPos at what follows the loop.
    // Moving one of them means changing the matching eatToken call.
    VqsLexerPos conditionPos, updatePos, bodyPos, endPos;
    if (mode == pmExecute)
        conditionPos = tokenStart();
    // The text order is condition, update, body, but the running order is condition, body, update.
    // For 'for (i = 0; i < 2; i++) f(i);' the first pass reads over i++, calls f(0), jumps back to
    // run i++ and returns to the condition. The second calls f(1), and the third test, 2 < 2,
    // jumps to endPos.
    for (bool firstPass = true;; firstPass = false) {
        reportExecStep(mode, VqsParser::skStep);
        if (!eatToken(';'))
            return;
        VqsValueRef condition;
        const bool hasCondition = parseExpression(condition, mode);
        if (firstPass && mode == pmExecute)
            updatePos = tokenStart();
        if (!eatToken(';'))
            return;
        // An empty condition is false; an analysis runs the body once at most.
        const bool truth = mode == pmExecute && hasCondition && (firstPass || !m_AnalyseMode) &&
                           condition.getValue(this).toBool();
        if (firstPass) {
            // Read in pmSkip just to find the ')'; running it here would advance the loop before
            // its first body.
            VqsValueRef update;
            parseExpression(update, pmSkip);
            if (mode == pmExecute)
                bodyPos = tokenStart();
        } else if (!truth) {
            m_Lexer->setPosition(endPos);
            return;
        } else {
            m_Lexer->setPosition(bodyPos);
        }
        if (!eatToken(')'))
            return;
        // Reached with a false condition in the first pass only, as a later one has left through
        // endPos. The body is read over to find the end.
        if (!truth) {
            if (!parseStatement(pmSkip, value))
                giveErrorMsg(statementExpected);
            return;
        }
        try {
            if (!parseStatement(pmExecute, value)) {
                giveErrorMsg(statementExpected);
                return;
            }
        } catch (const VqsBreakSignal&) {
            // In the first pass endPos is not set yet, so the body is read over from its ')'.
            // Later passes can jump.
            if (firstPass) {
                m_Lexer->setPosition(bodyPos);
                eatToken(')');
                parseStatement(pmSkip, value);
            } else {
                m_Lexer->setPosition(endPos);
            }
            return;
        }
        if (m_Returning)
            return;
        if (firstPass)
            endPos = tokenStart();
        // Goes back for the update, which runs now in the mode of the loop, then to the condition
        // for the next pass.
        m_Lexer->setPosition(updatePos);
        eatToken(';');
        VqsValueRef update;
        parseExpression(update, mode);
        m_Lexer->setPosition(conditionPos);
    }
}

// switchstmt -> 'switch' '(' expr ')' '{' {clause} '}', clause -> ('case' expr | 'default') ':' {statement}
void VqsParserImp::parseSwitch(ParseMode mode)
{
    next();
    if (!eatToken('('))
        return;
    VqsValueRef expression;
    if (!parseExpression(expression, mode)) {
        errorExprExpected();
        return;
    }
    const VqsValue switchValue = mode == pmExecute ? expression.getValue(this) : VqsValue();
    if (!eatToken(')'))
        return;
    VqsLexerPos bodyPos;
    if (mode == pmExecute)
        bodyPos = tokenStart();
    if (!eatToken('{'))
        return;
    try {
        // Labels are tried in order up to a 'default', which may stand anywhere among the clauses.
        // False with another token means that nothing matched and there is no default here.
        if (!parseCaseExpressions(mode, switchValue, false) && cur() == VqsLexer::ttDEFAULT) {
            VqsLexerPos defaultPos;
            if (mode == pmExecute)
                defaultPos = tokenStart();
            next();
            if (!eatToken(':'))
                return;
            // The default clause is passed over first, because a later label may still match. In
            // 'switch (3) { case 1: a(); default: b(); case 2: c(); }' all three clauses are
            // skipped, then the lexer returns to the default and runs b() and, with no break, c().
            // With the value 2 only c() runs.
            parseCaseStatementList(pmSkip);
            if (!parseCaseExpressions(mode, switchValue, true) && mode == pmExecute) {
                m_Lexer->setPosition(defaultPos);
                next();
                eatToken(':');
                parseCaseStatementList(pmExecute);
                parseMultipleCaseStatements(pmExecute, true);
            }
        }
    } catch (const VqsBreakSignal&) {
        // From any depth of a clause: read the whole body again from its brace, running nothing.
        m_Lexer->setPosition(bodyPos);
        eatToken('{');
        parseMultipleCaseStatements(pmSkip, false);
    }
    // A return leaves the lexer inside a clause, so the closing brace cannot be expected here.
    if (m_Returning)
        return;
    eatToken('}');
}

// {'case' expr ':' {statement}}, up to the clause whose label equals the switch value
bool VqsParserImp::parseCaseExpressions(ParseMode mode, const VqsValue& switchValue, bool defaultSeen)
{
    while (cur() == VqsLexer::ttCASE) {
        next();
        VqsValueRef label;
        if (!parseExpression(label, mode)) {
            errorExprExpected();
            return false;
        }
        if (!eatToken(':'))
            return false;
        // Labels are evaluated one by one until one matches; those behind the match are never
        // evaluated. In pmSkip nothing is compared, and every clause is read over.
        if (mode == pmExecute && switchValue.isEqual(m_Observer, label.getValue(this))) {
            parseCaseStatementList(pmExecute);
            // Without a break, control falls through into the clauses that follow.
            parseMultipleCaseStatements(pmExecute, defaultSeen);
            return true;
        }
        parseCaseStatementList(pmSkip);
    }
    // Also returned when no label matched, with the lexer on 'default', '}' or whatever else ended
    // the clauses; the caller looks at the token to tell which.
    return false;
}

// {('case' expr | 'default') ':' {statement}}, the clauses after the one that matched
void VqsParserImp::parseMultipleCaseStatements(ParseMode mode, bool defaultSeen)
{
    while (!m_Returning) {
        if (cur() == VqsLexer::ttCASE) {
            next();
            VqsValueRef label;
            // Once a clause has matched, further labels decide nothing, so they are only read.
            if (!parseExpression(label, pmSkip)) {
                errorExprExpected();
                return;
            }
            if (!eatToken(':'))
                return;
        } else if (cur() == VqsLexer::ttDEFAULT) {
            // The flag also covers a default that was passed before the matching clause, so a
            // second one is reported wherever the match was.
            if (defaultSeen) {
                giveErrorMsg(L"Multiple 'default' statements are not allowed");
                return;
            }
            next();
            if (!eatToken(':'))
                return;
            defaultSeen = true;
        } else {
            return;
        }
        parseCaseStatementList(mode);
    }
}

// {statement}, up to the next 'case' or 'default'
void VqsParserImp::parseCaseStatementList(ParseMode mode)
{
    VqsValue value;
    // The returning flag is tested before the next statement, which would otherwise still run. At
    // '}' parseStatement returns false and ends the list.
    while (!m_Returning && cur() != VqsLexer::ttCASE && cur() != VqsLexer::ttDEFAULT && parseStatement(mode, value)) {
    }
}

// trystmt -> 'try' statement ['catch' '(' NAME ')' statement] ['finally' statement]
void VqsParserImp::parseTry(ParseMode mode)
{
    next();
    VqsLexerPos bodyPos;
    if (mode == pmExecute)
        bodyPos = tokenStart();
    VqsValue value;
    std::optional<VqsThrowSignal> thrown;
    try {
        if (!parseStatement(mode, value)) {
            giveErrorMsg(statementExpected);
            return;
        }
    } catch (const VqsThrowSignal& signal) {
        // Kept beyond the handler, because the catch and finally parts are still to be read.
        thrown = signal;
    }
    // A return leaves the statement as it leaves every other, without catch or finally.
    if (m_Returning)
        return;
    if (thrown) {
        // The exception may have left the lexer anywhere, so the body is read again from its start
        // to reach the token behind it.
        m_Lexer->setPosition(bodyPos);
        parseStatement(pmSkip, value);
    }
    // What leaves the statement once the finally body has run.
    std::optional<VqsThrowSignal> pending;
    const bool hasCatch = cur() == VqsLexer::ttCATCH;
    if (hasCatch) {
        next();
        // The step is reported only if the catch body is going to run.
        if (thrown)
            reportExecStep(mode, VqsParser::skStep);
        if (!eatToken('('))
            return;
        if (cur() != VqsLexer::ttIDENT) {
            giveErrorMsg(L"identifier expected");
            return;
        }
        const std::wstring name = m_Lexer->getIdentName();
        next();
        if (!eatToken(')'))
            return;
        if (thrown && mode == pmExecute) {
            // The exception is bound for the catch body only: the name is deleted afterwards.
            const VqsValue scope = m_Locals ? *m_Locals : m_Global;
            scope.setProperty(m_Parser, name, thrown->value);
            const VqsLexerPos catchPos = tokenStart();
            try {
                if (!parseStatement(mode, value))
                    giveErrorMsg(statementExpected);
            } catch (const VqsThrowSignal& signal) {
                // Held back until the name is deleted and the finally body has run. An exception
                // from the catch body replaces the one it was handling.
                pending = signal;
            } catch (...) {
                // Other signals, such as a break, pass straight on, but the name must be deleted
                // for them as well.
                scope.deleteProperty(m_Parser, name);
                throw;
            }
            scope.deleteProperty(m_Parser, name);
            if (m_Returning)
                return;
            if (pending) {
                // The catch body was left midway, so it is read over once more to reach a possible
                // 'finally'.
                m_Lexer->setPosition(catchPos);
                parseStatement(pmSkip, value);
            }
        } else if (!parseStatement(pmSkip, value)) {
            giveErrorMsg(statementExpected);
        }
    } else {
        // With no catch the exception stays pending: 'try { throw 1; } finally { f(); }' calls f()
        // and then throws 1 on.
        pending = thrown;
    }
    if (cur() == VqsLexer::ttFINALLY) {
        next();
        if (!parseStatement(mode, value))
            giveErrorMsg(statementExpected);
    } else if (!hasCatch) {
        giveErrorMsg(L"try statement without matching catch or finally");
    }
    // A return executed in the finally body wins over the pending exception, which is then
    // dropped. An exception thrown by the finally body leaves before this line and replaces it
    // too.
    if (pending && !m_Returning)
        throw *pending;
}

// throwstmt -> 'throw' expr
void VqsParserImp::parseThrow(ParseMode mode)
{
    next();
    VqsValueRef expression;
    if (!parseExpression(expression, mode)) {
        errorExprExpected();
        return;
    }
    // An analysis reads the expression but does not throw, so it goes on to the statements behind.
    if (mode == pmExecute && !m_AnalyseMode)
        throw VqsThrowSignal(m_Parser, expression.getValue(this), tokenStart());
}

// returnstmt -> 'return' [expr]
void VqsParserImp::parseReturn(ParseMode mode)
{
    next();
    // Checked only when executing, so a return in skipped global code is read without an error.
    if (mode == pmExecute && m_FuncDepth == 0) {
        giveErrorMsg(L"return is not allowed in global scope");
        return;
    }
    VqsValueRef expression;
    const bool hasValue = parseExpression(expression, mode);
    if (mode == pmExecute && !m_AnalyseMode) {
        // A bare 'return;' gives an empty value. No exception is raised: the flag makes each
        // enclosing block, loop and clause list stop after its current statement.
        m_ReturnValue = hasValue ? expression.getValue(this) : VqsValue();
        m_Returning = true;
    }
}

// 'break'
void VqsParserImp::parseBreak(ParseMode mode)
{
    next();
    // Caught by the nearest enclosing loop or switch, so a break in a switch inside a loop ends
    // the switch only.
    if (mode == pmExecute && !m_AnalyseMode)
        throw VqsBreakSignal();
}

} // namespace Omrel::VQS
