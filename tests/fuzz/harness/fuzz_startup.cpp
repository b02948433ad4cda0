#include "harness/fuzz_startup.h"

#include "harness/fuzz_input.h"
#include "support/temp_dir.h"
#include "vqfolders.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsrti.h"

#include <wx/init.h>
#include <wx/debug.h>
#include <wx/log.h>

#include <fstream>

namespace fuzz {

void startToolkit()
{
    static wxInitializer initializer;
    static const bool started = [] {
        check(initializer.IsOk(), "the toolkit starts");
        wxLog::EnableLogging(false);
        // A failed debug check of the toolkit only reports, and its report runs a program to name the
        // stack: fuzzed files meet the configuration parser's checks often enough to halve the speed.
        wxSetAssertHandler(nullptr);
        return true;
    }();
    (void)started;
}

void startScriptEngine()
{
    // As the program clears the environment at its end; made after it, so it goes first at exit.
    struct ShutDown {
        ~ShutDown() { Omrel::VQS::vqsEnv.clear(); }
    };
    static const ShutDown started = [] {
        startToolkit();
        Omrel::VQS::vqsRegisterAllClasses();
        Omrel::VQS::vqsEnv.loadGlobal(getDataDir().ToStdWstring());
        return ShutDown();
    }();
    (void)started;
}

std::filesystem::path scratchPath(const std::string& name)
{
    static const TempDir folder;
    const std::filesystem::path path = folder / name;
    std::filesystem::create_directories(path.parent_path());
    return path;
}

std::filesystem::path writeScratchFile(const std::string& name, std::string_view bytes)
{
    const std::filesystem::path path = scratchPath(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(out.good(), "the scratch folder takes the input");
    return path;
}

} // namespace fuzz
