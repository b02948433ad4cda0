#pragma once
// Offsets of the last analysis result carried over an edit until the next result arrives, so that a
// breakpoint toggled meanwhile lands on the statement the tester sees.

#include "vqs/vqserrorregister.h"
#include "vqs/vqslexerpos.h"

#include <optional>
#include <vector>

// One reported edit in character offsets: [from, to) replaced by insertedLength characters.
struct TextEdit {
    int from;
    int to;
    int insertedLength;
};

// The offset after the edit; none for an offset inside the replaced range.
std::optional<int> shiftedOffset(int offset, const TextEdit& edit);

// Statements inside the replaced range are dropped, the rest move.
void shiftExecutionPoints(std::vector<Omrel::VQS::VqsLexerPosUnmanaged>& points, const TextEdit& edit);
// A diagnostic whose start lies inside the replaced range is dropped; an end inside it moves to
// the range's start.
void shiftSyntaxErrors(std::vector<Omrel::VQS::SyntaxErrorElem>& errors, const TextEdit& edit);
