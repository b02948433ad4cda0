#pragma once
// Decoding of a script file's bytes: a byte-order mark selects UTF-32 (either byte order),
// UTF-16 (either byte order) or UTF-8 and is dropped; without one the bytes are UTF-8.
// Decoding is strict: bytes that are not valid in the selected encoding are an error, never
// silently another encoding or an empty text.

#include <optional>
#include <string>
#include <string_view>

namespace Omrel::VQS {

struct VqsDecodeResult {
    std::wstring text;
    // Empty when the bytes decoded; otherwise why not, e.g. "invalid UTF-8 at byte 12".
    std::wstring error;
};

VqsDecodeResult decodeScriptBytes(std::string_view bytes);

} // namespace Omrel::VQS
