// The editor's analysis pass over any script text: syntax check, step positions, and completion
// and call tip at the caret. The caret stands where the input has its first "@" (a character the
// language does not use), which is taken out of the text; without one it is at the end.

#include "harness/fuzz_input.h"
#include "harness/fuzz_startup.h"
#include "harness/script_session.h"
#include "harness/script_stack_worker.h"

#include "omrellib/_exception.h"
#include "vqs/vqsanalyse.h"
#include "vqs/vqserrorregister.h"

#include <cstddef>
#include <cstdint>

using namespace Omrel::VQS;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startScriptEngine();
    std::optional<std::wstring> text = fuzz::scriptText(fuzz::bytesOf(data, size));
    if (!text)
        return 0;
    const size_t at = text->find(L'@');
    const int caret = static_cast<int>(at == std::wstring::npos ? text->size() : at);
    if (at != std::wstring::npos)
        text->erase(at, 1);

    ErrorRegisterObserver observer;
    fuzz::ScriptSession session(*text, observer);
    VqsAnalyseStruct result;
    result.m_CaretPos = caret;
    result.m_FileName = fuzz::ScriptSession::fileName;
    fuzz::ScriptStackWorker::instance().run([&] {
        try {
            session.bindInput();
            session.parser().analyse(result);
        } catch (const Omrel::Exceptions::ExceptionBase&) {
            // A script exception outside a call ends the pass where it is raised.
        }
    });
    // The editor turns the step positions into the lines that can hold breakpoints.
    for (const VqsLexerPosUnmanaged& step : result.m_StepPositions)
        (void)step.getLineNum();
    return 0;
}
