/*
 * Moves stored offsets in place and drops the entries for which shiftedOffset gives no new place,
 * in one pass per list. Only the offsets change; the other fields of a position stay as the
 * analysis left them.
 */
#include "ide/analysepositions.h"

#include <algorithm>

using Omrel::VQS::SyntaxErrorElem;
using Omrel::VQS::VqsLexerPosUnmanaged;

void shiftExecutionPoints(std::vector<VqsLexerPosUnmanaged>& points, const TextEdit& edit)
{
    std::erase_if(points, [&](VqsLexerPosUnmanaged& point) {
        const std::optional<int> moved = shiftedOffset(point.m_Offset, edit);
        if (moved)
            point.m_Offset = *moved;
        return !moved;
    });
}

void shiftSyntaxErrors(std::vector<SyntaxErrorElem>& errors, const TextEdit& edit)
{
    std::erase_if(errors, [&](SyntaxErrorElem& error) {
        const std::optional<int> start = shiftedOffset(error.tokenStart.m_Offset, edit);
        if (!start)
            return true;
        error.tokenStart.m_Offset = *start;
        // The start decides whether the error survives, the end never does: with text replaced
        // from 8, an error starting at 5 and ending inside that text now ends at 8.
        error.readPos.m_Offset = shiftedOffset(error.readPos.m_Offset, edit).value_or(edit.from);
        return false;
    });
}
