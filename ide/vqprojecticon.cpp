#include "ide/vqprojecticon.h"

#include <array>
#include <utility>

int getIconId(int code)
{
    // Entries 1 to 6 picture the root, 7 to 12 the same folders for groups, 13 and 14 scripts.
    static constexpr std::array<std::pair<int, int>, 14> entries = {{
        {1, 1}, {5, 2}, {9, 3}, {13, 4}, {17, 5}, {21, 6},
        {2, 7}, {6, 8}, {10, 9}, {14, 10}, {18, 11}, {22, 12},
        {3, 13}, {11, 14},
    }};
    for (const auto& [entryCode, index] : entries)
        if (entryCode == code)
            return index;
    return 0;
}
