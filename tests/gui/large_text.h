#pragma once
// Texts of many megabytes compared in a test: the framework's line diff of two of them would take
// more memory than the machine has.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

inline testing::AssertionResult sameText(const std::string& shown, const std::string& expected)
{
    if (shown == expected)
        return testing::AssertionSuccess();
    const size_t at = static_cast<size_t>(
        std::mismatch(shown.begin(), shown.end(), expected.begin(), expected.end()).first - shown.begin());
    return testing::AssertionFailure() << shown.size() << " bytes where " << expected.size()
                                       << " were expected, first different at " << at << ": \""
                                       << shown.substr(at, 40) << "\" for \"" << expected.substr(at, 40) << "\"";
}
