#pragma once
// An edit of a script's page on its way into the script engine's copy of the text: it goes in only
// while the script thread reads no script text, and the execution position moves with it. It touches
// no window, so the edits of tests take the way the IDE's take.

#include "ide/textedit.h"
#include "ide/vqdebugposition.h"

#include <string>

enum class EngineEdit {
    taken,      // the engine's copy follows the edit
    refused,    // not now: it cuts into text the paused script needs, or the script still reads the text
    otherText,  // the engine read the script before the page's text reached it: no edit carries over
};

// Main thread: the edit of the named script, into the engine's copy of it.
EngineEdit editEngineCopy(VqDebugPosition& position, const std::wstring& name, const TextReplacement& edit);
