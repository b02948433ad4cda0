#pragma once
// The check value that ties an older desktop file's tree state to the tree it was saved from: the
// labels in tree order, each summed as little-endian words, a partial last word carried into the next label.

#include <cstdint>
#include <string>

class VqLabelCheck {
public:
    // One label as UTF-8 bytes; only the bytes before a zero byte count.
    void add(const std::string& utf8Label);

    uint32_t value = 0;
    unsigned carry = 0;  // bytes missing from the last label's partial word, 0 to 3
};
