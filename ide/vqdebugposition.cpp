/*
 * Holds the file, line and offset of the statement about to run, written by the script thread and
 * picked up by the main thread under one mutex. The read flag links the two sides: set lowers it
 * when it notifies and get raises it, while peek leaves it alone. A separate file and line
 * remember the line entered last, which reachStatement compares and followEdit moves with the
 * text.
 */
#include "ide/vqdebugposition.h"

#include "ide/vqbp.h"
#include "vqs/vqslexerpos.h"

void VqDebugPosition::setNotify(Notify newNotify)
{
    std::lock_guard<std::mutex> lock(mutex);
    notify = std::move(newNotify);
}

void VqDebugPosition::set(const wxString& newFile, int newLine, int newPosition)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (newLine == line && newPosition == position && newFile == file)
        return;
    file = newFile;
    line = newLine;
    position = newPosition;
    // Without a notifier the flag stays raised, so one installed later hears of the next change.
    // The mutex is not recursive: a notifier that called get from here would deadlock.
    if (read && notify) {
        read = false;
        notify();
    }
}

void VqDebugPosition::get(wxString& outFile, int& outLine, int& outPosition)
{
    std::lock_guard<std::mutex> lock(mutex);
    outFile = file;
    outLine = line;
    outPosition = position;
    read = true;
}

bool VqDebugPosition::peek(wxString& outFile, int& outPosition) const
{
    std::lock_guard<std::mutex> lock(mutex);
    if (position < 0)
        return false;
    outFile = file;
    outPosition = position;
    return true;
}

bool VqDebugPosition::reachStatement(const wxString& newFile, int newLine, int newPosition,
                                     VqBreakpointManager& breakpoints)
{
    set(newFile, newLine, newPosition);
    bool entered = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        entered = newLine != lastExecLine || newFile != lastExecFile;
        lastExecFile = newFile;
        lastExecLine = newLine;
    }
    // Outside this lock: the manager has its own, which the main thread takes while editing.
    return entered && breakpoints.isBreakpoint(newFile, newPosition);
}

bool VqDebugPosition::followEdit(const wxString& editedFile, const TextEdit& edit, const std::function<bool()>& apply)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!apply())
        return false;
    if (position < 0 || editedFile != file)
        return true;
    const int oldLine = line;
    position = shiftedOffset(position, edit).value_or(edit.from);
    // Counted in the engine's text, as the script thread counts the lines it reports.
    line = Omrel::VQS::VqsLexerPosBase(position, file.ToStdWstring()).getLineNum();
    if (lastExecFile == file && lastExecLine == oldLine)
        lastExecLine = line;
    return true;
}

void VqDebugPosition::forgetLastExec()
{
    std::lock_guard<std::mutex> lock(mutex);
    // The name alone is enough, as reachStatement counts a different file as entering whatever the
    // line.
    lastExecFile.clear();
}

void VqDebugPosition::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    file.clear();
    line = -1;
    position = -1;
}
