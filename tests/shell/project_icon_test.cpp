#include "ide/vqprojecticon.h"

#include <gtest/gtest.h>

#include <map>

// Every code a node can have maps to its own picture; any other code (a script expanded or partly disabled,
// disabled and partly disabled together) gives the blank. The root and the groups use separate entries.
TEST(ProjectIcon, EveryNodeCodeHasItsEntryAndAnyOtherCodeTheBlank)
{
    const std::map<int, int> expected = {
        {1, 1},  {5, 2},  {9, 3},   {13, 4},  {17, 5},  {21, 6},   // root
        {2, 7},  {6, 8},  {10, 9},  {14, 10}, {18, 11}, {22, 12},  // group
        {3, 13}, {11, 14},                                         // script
    };
    for (int code = -1; code <= 40; ++code) {
        const auto it = expected.find(code);
        EXPECT_EQ(getIconId(code), it == expected.end() ? 0 : it->second) << "code " << code;
    }
}
