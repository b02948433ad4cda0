#pragma once
// Global functions that are registered although their work needs what this version lacks, such as
// the launcher of the application under test. A call ends in a script Error naming the function and
// what it needs; none pretends to succeed. In the editor's analysis a call yields null, as the
// finished functions do there.

#include "vqs/vqsvalue.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace Omrel::VQS {

class VqsParserBase;

enum class VqsPendingPart {
    launcher,   // the browser functions, which launch the application under test
};

// A function name as a template argument.
template <std::size_t N>
struct VqsPendingName {
    constexpr VqsPendingName(const wchar_t (&name)[N]) { std::copy_n(name, N, text); }
    wchar_t text[N];
};

VqsValue vqsPendingFunction(VqsParserBase* parser, const wchar_t* name, VqsPendingPart part);

} // namespace Omrel::VQS
