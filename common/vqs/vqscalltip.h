#pragma once
// Which part of a call tip's signature names the parameter the caret is in.

#include <cstdint>
#include <string>

namespace Omrel::VQS {

struct VqsCallTipHighlight {
    int32_t start;
    int32_t end;
};

// The parameter number index (0-based) of signature, from just behind the "(" or its "," to the
// next "," or the first ")". A signature without that many parameters highlights nothing: both
// ends stand at the first ")", or at -1 when it has none.
VqsCallTipHighlight vqsCallTipHighlight(const std::wstring& signature, int index);

} // namespace Omrel::VQS
