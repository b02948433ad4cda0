#pragma once
// Patterns on which the regular-expression engine loops for ever, beyond the reach of a stop.
//
// With a back reference in the pattern, the engine first has a quick scan find where a match may
// end, the scan taking each back reference for a copy of its group, and then works out the groups
// of that match. When the scan allows an empty match at a position but the groups cannot be
// worked out there, the engine asks the scan again from the same position, gets the same answer,
// and so on for ever, whatever the subject holds after that position.
//
// Working out an empty match fails only at a back reference to a group that is not set, even one
// quantified as "\1?"; "(?:\1)?" is fine. The engine leaves a group unset on an empty match when
// - the group lies in a part quantified with a least count of 0: "(a*)?", "()*", "(?:(a*)b)*",
//   greedy or not; the engine takes no repetition of such a part on an empty match;
// - an earlier alternative was taken instead of the group's, as in "(?:|(a*))" or "(?:^|(a*))":
//   the first alternative that the scan lets match empty is taken, and not retried because of what
//   follows it;
// - the group was dropped by "{0}".
// So a pattern is refused when the scan may let it match the empty string and working out that
// match may reach a back reference whose group is not certainly set: "()*\1", "(a*)?\1",
// "(a)?\1?". Anchors, word boundaries and lookaheads may hold or not, which errs on the side of
// refusing; the rest follows the engine's own reading of the pattern, in the advanced syntax and
// in the basic one that the embedded option b selects.

#include <string>

namespace Omrel::VQS {

bool vqsRegExpMayLoop(const std::wstring& pattern);

} // namespace Omrel::VQS
