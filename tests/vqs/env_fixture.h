#pragma once
// The one class environment, emptied around each test, with class files written into a folder
// of the test's own and the trace lines of the test collected from a log file.

#include "vqs/vqsenv.h"

#include "support/temp_dir.h"
#include "support/trace_log.h"
#include "omrellib/_debug.h"
#include "omrellib/_utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace envtest {

using namespace Omrel::VQS;

inline std::wstring wide(const std::filesystem::path& path)
{
    return path.wstring();
}

// An AllClasses document around the given class elements.
inline std::string allClasses(const std::string& classes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AllClasses>" + classes + "</AllClasses>\n";
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class EnvTest : public testing::Test {
protected:
    void SetUp() override
    {
        vqsEnv.clear();
        vqsEnv.projectClassListChanged = nullptr;
        vqsEnv.cacheRefusal = nullptr;
        traceLog = std::make_unique<TraceLog>();
    }
    void TearDown() override
    {
        traceLog.reset();
        vqsEnv.clear();
        vqsEnv.projectClassListChanged = nullptr;
        vqsEnv.cacheRefusal = nullptr;
    }

    // The texts of the trace lines written so far, without their prefixes.
    std::vector<std::string> traces() const { return traceLog->lines(); }
    bool traced(const std::string& text) const { return traceLog->has(text); }

    // Names of a class's methods or properties in the order they were read.
    template <class List>
    static std::vector<std::wstring> names(const List& list)
    {
        std::vector<std::wstring> out;
        for (const auto* entry : list)
            out.push_back(entry->name);
        return out;
    }

    // The number of records in the combined list of class files; -1 before the list is first built.
    static int combinedLength()
    {
        const std::optional<VqsEnvClassFiles> list = vqsEnv.getDualData();
        return list ? static_cast<int>(list->size()) : -1;
    }

    TempDir dir;
    std::unique_ptr<TraceLog> traceLog;
};

} // namespace envtest
