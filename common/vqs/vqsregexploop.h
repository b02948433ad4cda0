#pragma once
// Patterns on which the regular-expression engine loops for ever: a back reference together with
// a group that may be repeated zero times, as in "()*\1" or "(a*)?\1" against "x". Such a match
// never returns, and no stop request reaches into the engine, so these patterns are refused as
// not compiling. The test looks at the pattern's text only and errs on the side of refusing.

#include <string>

namespace Omrel::VQS {

bool vqsRegExpMayLoop(const std::wstring& pattern);

} // namespace Omrel::VQS
