#pragma once
// An edit of a script's page on its way into the script engine's copy of the text: it goes in only
// while the script thread reads no script text, and the execution position moves with it; while no
// script runs, a copy that cannot follow gives way to the page's text. It touches no window, so the
// edits of tests take the way the IDE's take.

#include "ide/textedit.h"
#include "ide/vqdebugposition.h"

#include <functional>
#include <string>

enum class EngineEdit {
    taken,      // the engine's copy follows the edit
    refused,    // not now: it cuts into text the paused script needs, or the script still reads the text
    otherText,  // the engine read the script before the page's text reached it: no edit carries over
};

// Main thread: the edit of the named script, into the engine's copy of it.
EngineEdit editEngineCopy(VqDebugPosition& position, const std::wstring& name, const TextReplacement& edit);

// Main thread, while no script runs: the engine's copy of the named script is only what the next run
// would replace, so it makes way for the page's text. False when something still holds it (a script
// thread that runs, or has not been joined yet).
bool replaceIdleEngineCopy(const std::wstring& name, const std::function<std::wstring()>& pageText);
