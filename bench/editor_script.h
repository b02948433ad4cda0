#pragma once
// The 50,000-line script the editor benchmarks work on: statements, comments, strings and
// multi-byte characters, as a tester's long script has them.
#include <string>

inline std::string benchScript(int lines = 50000)
{
    const char* const shapes[] = {
        "var value%d = count + %d; // running total\n",
        "if (value > %d) { trace(\"caf\xc3\xa9 \xe2\x82\xac %d\"); }\n",
        "/* block %d */ list.push(%d);\n",
        "function step%d(n) { return n * %d; }\n",
        "s = 'text %d' + \"more %d\";\n",
    };
    std::string text;
    char line[160];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, shapes[i % 5], i, i);
        text += line;
    }
    return text;
}
