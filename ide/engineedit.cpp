#include "ide/engineedit.h"

#include "ide/analysethread.h"
#include "omrellib/_debug.h"
#include "runner/vqrunner.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqssourceprovider.h"

DBG_UNIT_REGISTER()

using Omrel::VQS::vqsSourceProvider;

EngineEdit editEngineCopy(VqDebugPosition& position, const std::wstring& name, const TextReplacement& edit)
{
    // Until the script thread stands still, it reads the text at any moment: nothing may change under it.
    if (runner && !runner->scriptStandsStill())
        return EngineEdit::refused;
    // A job's stream stands in the text: the provider could not replace a range it reads.
    analyseThread.terminate();
    try {
        const auto apply = [&] { return vqsSourceProvider.contentChanged(name, edit.from, edit.to, edit.text); };
        if (!position.followEdit(name, edit.shift(), apply))
            return EngineEdit::refused;
    } catch (const Omrel::VQS::VqsException& error) {
        DBG_TRACE(L"editEngineCopy - %ls", error.message.c_str());
        return EngineEdit::otherText;
    }
    return EngineEdit::taken;
}
