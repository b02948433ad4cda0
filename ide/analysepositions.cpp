#include "ide/analysepositions.h"

#include <algorithm>

using Omrel::VQS::SyntaxErrorElem;
using Omrel::VQS::VqsLexerPosUnmanaged;

std::optional<int> shiftedOffset(int offset, const TextEdit& edit)
{
    if (offset < edit.from)
        return offset;
    if (offset < edit.to)
        return std::nullopt;
    return offset - (edit.to - edit.from) + edit.insertedLength;
}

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
        error.readPos.m_Offset = shiftedOffset(error.readPos.m_Offset, edit).value_or(edit.from);
        return false;
    });
}
