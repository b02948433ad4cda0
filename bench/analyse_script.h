#pragma once
// The script the analysis benchmarks work on: ten lines a block (a function with a branch, a call,
// text, an object literal and two loops), ending in a member access for the caret at the end.
#include <string>

inline std::wstring analyseScript(int lines)
{
    std::wstring text;
    for (int i = 0; i < lines / 10; ++i) {
        const std::wstring n = std::to_wstring(i);
        text += L"function helper" + n + L"(a, b) {\n"
                L"  var sum = a + b;\n"
                L"  if (sum > 10) { sum = sum - 10; } else { sum = sum * 2; }\n"
                L"  return sum;\n"
                L"}\n"
                L"var value" + n + L" = helper" + n + L"(" + n + L", 3);\n"
                L"var text" + n + L" = 'item' + value" + n + L";\n"
                L"var record" + n + L" = {name: text" + n + L", index: " + n + L", list: [1, 2, 3]};\n"
                L"while (record" + n + L".index < 0) { record" + n + L".index++; }\n"
                L"for (var k = 0; k < 2; k++) { value" + n + L" = value" + n + L" + k; }\n";
    }
    return text + L"record0.na";
}
