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

void VqsParserImp::parseWaitFor(ParseMode mode, VqsValue& value)
{
    VqsLexerPos conditionPos;
    if (mode == pmExecute)
        m_Lexer->getPosition(conditionPos);
    next();
    const auto start = std::chrono::steady_clock::now();
    const double timeoutMs = static_cast<double>(globalImp()->getWaitTimeout(m_Parser));
    int pauseMs = firstPauseMs;
    for (;;) {
        VqsValueRef condition;
        if (!parseAssignmentExpr(condition, mode)) {
            errorExprExpected();
            return;
        }
        if (mode == pmSkip || m_AnalyseMode || condition.getValue(this).toBool()) {
            value = VqsValue(true);
            return;
        }
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed.count() > timeoutMs) {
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
