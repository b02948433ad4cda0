#pragma once
// Offsets of the last analysis result carried over an edit until the next result arrives, so that a
// breakpoint toggled meanwhile lands on the statement the tester sees.

#include "ide/textedit.h"
#include "vqs/vqserrorregister.h"
#include "vqs/vqslexerpos.h"

#include <vector>

// Statements inside the replaced range are dropped, the rest move.
void shiftExecutionPoints(std::vector<Omrel::VQS::VqsLexerPosUnmanaged>& points, const TextEdit& edit);
// A diagnostic whose start lies inside the replaced range is dropped; an end inside it moves to
// the range's start.
void shiftSyntaxErrors(std::vector<Omrel::VQS::SyntaxErrorElem>& errors, const TextEdit& edit);
