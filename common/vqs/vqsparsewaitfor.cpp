// waitfor: the condition is read and evaluated again, with growing pauses, until it holds or
// the Global object's wait timeout has passed.

#include "vqs/vqsparserimp.h"

#include "vqs/vqsglobal.h"

#include <chrono>

namespace Omrel::VQS {

namespace {
constexpr int firstPauseMs = 10;
constexpr int pauseDoublingLimitMs = 500;
} // namespace

// 'waitfor' assignexpr
void VqsParserImp::parseWaitFor(ParseMode mode, VqsValue& value)
{
    VqsLexerPos conditionPos;
    if (mode == pmExecute)
        m_Lexer->getPosition(conditionPos);
    next();
    const auto start = std::chrono::steady_clock::now();
    // Only an executed wait needs it; skipped text must read past a wait whatever the timeout holds.
    const double timeoutMs = mode == pmExecute ? static_cast<double>(globalImp()->getWaitTimeout(m_Parser)) : 0;
    int pauseMs = firstPauseMs;
    for (bool firstAttempt = true;; firstAttempt = false) {
        VqsValueRef condition;
        if (!parseAssignmentExpr(condition, mode)) {
            errorExprExpected();
            return;
        }
        if (mode == pmSkip || m_AnalyseMode || condition.getValue(this).toBool()) {
            value = VqsValue(true);
            return;
        }
        // A condition always gets its second attempt, after the first pause, however long the first
        // one took: even a timeout of 0 waits once.
        const auto elapsedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (!firstAttempt && static_cast<double>(elapsedMs) > timeoutMs) {
            reportExecStep(pmExecute, VqsParser::skWaitForTimeout);
            value = VqsValue(false);
            return;
        }
        sleepUnlessStopped(pauseMs);
        if (pauseMs < pauseDoublingLimitMs)
            pauseMs *= 2;
        m_Lexer->setPosition(conditionPos);
        reportExecStep(mode, VqsParser::skStep);
    }
}

} // namespace Omrel::VQS
