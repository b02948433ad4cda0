#pragma once
// The trace log written to a file of its own while the object lives, and the texts of its lines.

#include "omrellib/_debug.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

class TraceLog {
public:
    TraceLog()
    {
        Omrel::Debug::dbgTraceToTextFile(path.wstring());
        titleLines = allLines().size();
    }
    ~TraceLog() { Omrel::Debug::dbgTraceStop(); }
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // The texts of the lines traced so far, without their prefixes and the log's title.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> texts = allLines();
        texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(titleLines));
        return texts;
    }
    bool has(const std::string& text) const
    {
        const std::vector<std::string> texts = lines();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

private:
    std::vector<std::string> allLines() const
    {
        std::vector<std::string> texts;
        std::istringstream in(readFile(path));
        for (std::string line; std::getline(in, line);) {
            // The prefix holds two bars; the text follows the second and one blank.
            const size_t first = line.find('|');
            const size_t second = first == std::string::npos ? first : line.find('|', first + 1);
            if (second != std::string::npos)
                texts.push_back(line.substr(second + 2));
        }
        return texts;
    }

    TempDir dir;
    std::filesystem::path path = dir / "trace.log";
    size_t titleLines = 0;
};
