#include "ide/vqlabelcheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

VqLabelCheck checkOf(const std::vector<std::string>& labels)
{
    VqLabelCheck check;
    for (const std::string& label : labels)
        check.add(label);
    return check;
}

} // namespace

TEST(LabelCheck, Values)
{
    const struct {
        std::vector<std::string> labels;
        uint32_t value;
        unsigned carry;
    } cases[] = {
        {{}, 0, 0},
        {{"abc"}, 0x56DBF273u, 1},
        {{""}, 0x56789012u, 0},
        {{"abcd"}, 0x56789012u + 0x64636261u, 0},
        {{"abcde"}, 0x56789012u + 0x64636261u + 0x65u, 3},
        // The carried byte fills the top of the first word, the rest of the label starts a new word.
        {{"abc", "xy"}, 0x56789012u + (0x78u << 24) + 0x79u, 3},
        // Shorter than the carry: the carry shrinks.
        {{"a", "x"}, 0x56789012u + (0x78u << 8), 2},
        {{"abc", ""}, 0x56789012u, 1},
        // Only the bytes before a zero count.
        {{std::string("ab\0cd", 5)}, 0x56789012u + 0x6261u, 2},
        // Wraps modulo 2 to the 32nd.
        {{"\xff\xff\xff\xff\xff\xff\xff\xff"}, 0x56789012u + 0xFFFFFFFFu + 0xFFFFFFFFu, 0},
    };
    for (const auto& c : cases) {
        const VqLabelCheck check = checkOf(c.labels);
        EXPECT_EQ(check.value, c.value) << ::testing::PrintToString(c.labels);
        EXPECT_EQ(check.carry, c.carry) << ::testing::PrintToString(c.labels);
    }
}

// Only the last label and the byte lengths before it enter the value.
TEST(LabelCheck, AnEarlierLabelOfTheSameLengthStillMatchesAChangedLastOneDoesNot)
{
    const uint32_t saved = checkOf({"Project", "Login", "login.vqs"}).value;
    EXPECT_EQ(checkOf({"Project", "Logon", "login.vqs"}).value, saved);
    EXPECT_EQ(checkOf({"Project", "Größ", "login.vqs"}).value, checkOf({"Project", "abcdef", "login.vqs"}).value)
        << "lengths in UTF-8 bytes";
    EXPECT_NE(checkOf({"Project", "Login", "logon.vqs"}).value, saved);
    EXPECT_NE(checkOf({"Project", "Logins", "login.vqs"}).value, saved);
}
