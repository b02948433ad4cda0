#include "ide/engineedit.h"

#include "ide/analysethread.h"
#include "omrellib/_debug.h"
#include "runner/vqrunner.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqssourceprovider.h"
#include "vqs/vqsvalueimp.h"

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

bool replaceIdleEngineCopy(const std::wstring& name, const std::function<std::wstring()>& pageText)
{
    if (runner && runner->scriptThread.running())
        return false;
    // A job's stream stands in the text, and its interpreter keeps the collection waiting.
    analyseThread.terminate();
    // An analysis leaves the cycles it built to a later collection, and their functions keep positions
    // in the text.
    if (!Omrel::VQS::vqsComplexValueManager.GC() || !vqsSourceProvider.discardFileContent(name)) {
        DBG_TRACE(L"replaceIdleEngineCopy - %ls is still held", name.c_str());
        return false;
    }
    vqsSourceProvider.overrideFileContent(name, pageText());
    return true;
}
