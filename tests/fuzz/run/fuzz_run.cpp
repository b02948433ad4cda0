// Runs any script text as a batch run runs a script, on the script stack, and stops it after a
// budget of statements or a short time, whichever comes first. Nothing a fuzzed script does may
// reach beyond the process: programs, environment changes, written files and browsers are switched
// off here, after the classes are registered (a scratch folder would not stop absolute paths).

#include "harness/fuzz_input.h"
#include "harness/fuzz_startup.h"
#include "harness/script_session.h"
#include "harness/script_stack_worker.h"

#include "omrellib/_exception.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsrti.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

using namespace Omrel::VQS;

namespace {

constexpr int statementBudget = 20000;
constexpr std::chrono::milliseconds timeBudget(100);

std::atomic<int> statementsLeft;

void countStatement(VqsParser* parser, const VqsLexerPosBase&, int)
{
    if (--statementsLeft == 0)
        parser->setExecFlag(VqsParser::efTerminate);
}

void shutOffTheOutside()
{
    for (const wchar_t* function : {L"putEnv", L"filePutContents", L"openBrowser", L"closeBrowser"})
        vqsGlobalClass.unregisterMethod(function);
    for (const wchar_t* cls : {L"Process", L"FileStream", L"CSVStream"})
        getVqsRTI()->m_Classes.remove(cls);
}

// Warnings of the run are not what the fuzzer looks for; errors end the run as they do in the runner.
class QuietObserver : public VqsRuntimeErrorObserver {
public:
    void Warning(const wchar_t*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        fuzz::startScriptEngine();
        shutOffTheOutside();
        return true;
    }();
    (void)started;
    const std::optional<std::wstring> text = fuzz::scriptText(fuzz::bytesOf(data, size));
    if (!text)
        return 0;

    QuietObserver observer;
    fuzz::ScriptSession session(*text, observer);
    VqsGlobalImp::startingRun();
    statementsLeft = statementBudget;
    session.parser().setExecCallback(countStatement);
    fuzz::ScriptStackWorker::instance().run(
        [&] {
            try {
                session.bindInput();
                VqsValue result;
                session.parser().run(result);
            } catch (const Omrel::Exceptions::ExceptionBase&) {
                // Syntax and script errors, uncaught assertions and the stop end a run as in the runner.
            }
        },
        timeBudget, [&] { session.parser().setExecFlag(VqsParser::efTerminate); });
    return 0;
}
