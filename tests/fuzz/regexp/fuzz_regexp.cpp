// Compiles any pattern with any flags into a script RegExp and matches it against a subject, as
// scripts do: exec until it finds nothing more (a global pattern moves on from lastIndex), then
// test. The input is the flags line, the pattern line and the subject, which may span lines.

#include "harness/fuzz_input.h"
#include "harness/fuzz_startup.h"
#include "harness/script_stack_worker.h"

#include "omrellib/_utf8.h"
#include "vqs/vqsparser.h"
#include "vqs/vqsregexp.h"
#include "vqs/vqssignals.h"
#include "vqs/vqsvalueimp.h"

#include <cstddef>
#include <cstdint>

using namespace Omrel::VQS;

namespace {

// A global pattern whose match is empty matches at the same place again: the loop ends there.
void matchAll(VqsParser& parser, VqsRegExpImp& regExp, const VqsValue& subject, size_t length)
{
    for (size_t i = 0; i <= length + 1; ++i) {
        const double before = regExp.getProperty(&parser, L"lastIndex").toNumber();
        if (regExp.exec(&parser, subject).isEmpty() || !regExp.isGlobal())
            return;
        if (regExp.getProperty(&parser, L"lastIndex").toNumber() == before)
            return;
    }
    fuzz::fail("a global exec moves lastIndex on or finds nothing, so a loop over a subject ends");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startScriptEngine();
    const std::vector<std::string_view> parts = fuzz::splitLines(fuzz::bytesOf(data, size), 2);
    const std::wstring flags = Omrel::fromUtf8(parts[0]);
    const std::wstring pattern = Omrel::fromUtf8(parts[1]);
    const std::wstring subject = Omrel::fromUtf8(parts[2]);

    VqsRuntimeErrorObserver observer;
    VqsParser parser(&observer);
    fuzz::ScriptStackWorker::instance().run([&] {
        VqsValue object = VqsRegExpClass::constructorFuncImp();
        auto& regExp = static_cast<VqsRegExpImp&>(*object.getImp());
        try {
            regExp.RegExp(&parser, VqsValue(pattern), VqsValue(flags));
        } catch (const VqsThrowSignal&) {
            return; // "Flags syntax error"
        }
        (void)regExp.toString(&parser);
        matchAll(parser, regExp, VqsValue(subject), subject.size());
        regExp.setProperty(&parser, L"lastIndex", VqsValue(0));
        (void)regExp.test(&parser, VqsValue(subject));
    });
    vqsComplexValueManager.GC();
    return 0;
}
