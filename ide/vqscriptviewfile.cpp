// The editor's file: loading and saving UTF-8 text, the backup copy, and noticing changes on disk.
#include "ide/knowninputs.h"
#include "ide/vqconfig.h"
#include "ide/vqscriptview.h"
#include "omrellib/_debug.h"
#include "vqs/vqsafewrite.h"
#include "vqs/vqsfilebytes.h"
#include "vqs/vqsfileopen.h"

#include <sys/stat.h>

#include <cerrno>

#include <wx/filename.h>
#include <wx/strconv.h>

DBG_UNIT_REGISTER()

namespace {

const char utf8Bom[] = "\xEF\xBB\xBF";

// Keeps what the file holds before it is saved over: read once, as a script is read, and written
// as the IDE writes its own files, through a link unless that leads to a file the IDE reads. A
// backup that cannot be made leaves the save to go on.
void keepBackup(const wxString& path)
{
    wxFileName backup(path);
    backup.SetExt("bak");
    // A file named *.bak would be its own backup and lose its content.
    if (backup.GetFullPath() == wxFileName(path).GetFullPath())
        return;
    std::string bytes;
    const Omrel::VQS::VqsFileReadResult read =
        Omrel::VQS::readFileBytes(path.ToStdWstring(), bytes, Omrel::VQS::maxScriptFileBytes);
    if (read.result == Omrel::VQS::VqsFileRead::read) {
        const wxString refusal = knownInputWrittenAt(wxS("the backup file"), backup.GetFullPath());
        if (refusal.empty() && writeFileReplacing(std::string(backup.GetFullPath().fn_str()), bytes))
            return;
        DBG_TRACE(L"No backup of %s: %s", path.wc_str(), refusal.wc_str());
        return;
    }
    DBG_TRACE(L"No backup of %s: %s", path.wc_str(),
              Omrel::VQS::fileReadReason(read, Omrel::VQS::maxScriptFileBytes).c_str());
}

} // namespace

bool VqScriptView::load(const wxString& path, wxString& text)
{
    fileError.clear();
    // Only a regular file has a whole to read: a FIFO, a socket or a device may never end, and the
    // window would wait on it. The caller reports any other failure with the system's error.
    const Omrel::VQS::VqsFileHandle file(
        Omrel::VQS::openWithoutWaiting(path, "rb", Omrel::VQS::VqsFileKinds::regularOnly));
    if (!file) {
        if (errno == EINVAL)
            fileError = Omrel::VQS::notRegularFileText;
        return false;
    }
    struct stat status;
    if (fstat(fileno(file.get()), &status) != 0)
        return false;
    // A script the engine would refuse to run is not opened either: the page would hold the window
    // for seconds and run nothing.
    if (static_cast<unsigned long long>(status.st_size) > Omrel::VQS::maxScriptFileBytes) {
        fileError = Omrel::VQS::fileReadReason({Omrel::VQS::VqsFileRead::tooLarge, 0}, Omrel::VQS::maxScriptFileBytes);
        return false;
    }
    std::string bytes(static_cast<size_t>(status.st_size), '\0');
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return false;
    // The engine skips a leading byte-order mark: kept here, every character offset would be one off.
    if (bytes.starts_with(utf8Bom))
        bytes.erase(0, 3);
    if (!bytes.empty() && wxConvUTF8.ToWChar(nullptr, 0, bytes.data(), bytes.size()) == wxCONV_FAILED) {
        fileError = "The file is not UTF-8 text.";
        return false;
    }
    text = wxString::FromUTF8(bytes.data(), bytes.size());
    const bool readOnly = GetReadOnly();
    SetReadOnly(false);
    // Nothing is reported of a load, and each notification would carry the whole text converted.
    const int reported = GetModEventMask();
    SetModEventMask(0);
    ClearAll();
    // Raw bytes: a NUL byte cuts nothing.
    AddTextRaw(bytes.data(), static_cast<int>(bytes.size()));
    SetModEventMask(reported);
    indexAllLines();
    fitLineNumberMargin();
    SetEmptySelection(0);
    EmptyUndoBuffer();
    SetSavePoint();
    SetReadOnly(readOnly);
    return true;
}

bool VqScriptView::LoadFromFile(const wxString& path, wxString& text)
{
    notifyChanges = false;
    if (!load(path, text)) {
        notifyChanges = true;
        return false;
    }
    filePath = path;
    resetFileChangeInfo();
    notifyChanges = true;
    refreshBreakpoints();
    refreshDebugLine();
    return true;
}

bool VqScriptView::revert(wxString& text)
{
    const int firstLine = GetFirstVisibleLine();
    const int xOffset = GetXOffset();
    const int caret = GetCurrentPos();
    notifyChanges = false;
    if (!load(filePath, text)) {
        notifyChanges = true;
        return false;
    }
    resetFileChangeInfo();
    SetFirstVisibleLine(firstLine);
    SetXOffset(xOffset);
    GotoPos(std::min(caret, GetLength()));
    SetFirstVisibleLine(firstLine);
    notifyChanges = true;
    refreshBreakpoints();
    refreshDebugLine();
    return true;
}

std::string VqScriptView::rawText()
{
    return std::string(GetCharacterPointer(), static_cast<size_t>(GetLength()));
}

bool VqScriptView::save(const wxString& path)
{
    fileError.clear();
    // An empty text makes an empty file; the old content stays whole until the new one is complete.
    if (!writeFileReplacing(std::string(path.fn_str()), rawText()))
        return false;
    SetSavePoint();
    return true;
}

bool VqScriptView::SaveToFile(const wxString& path)
{
    if (editPrefs.createBackup && wxFileName::FileExists(path))
        keepBackup(path);
    if (!save(path))
        return false;
    filePath = path;
    resetFileChangeInfo();
    if (!editPrefs.undoAfterSave)
        EmptyUndoBuffer();
    return true;
}

bool VqScriptView::resetFileChangeInfo()
{
    VqFileState state{};
    if (readFileState(filePath, state)) {
        fileModTime = state.modificationTime;
        fileCreateTime = state.creationTime;
        fileSize = state.size;
        fileWritable = state.writable;
    } else {
        fileModTime = fileCreateTime = VqFileState::unknownTime;
        fileSize = 0;
        fileWritable = false;
    }
    // A run that keeps scripts from being edited keeps this one locked too.
    refreshReadOnly();
    return true;
}

bool VqScriptView::isFileChangedOnDisk(bool& writableChanged)
{
    writableChanged = false;
    VqFileState state{};
    if (!readFileState(filePath, state))
        return false;
    if (state.creationTime != fileCreateTime || state.modificationTime != fileModTime)
        return true;
    if (state.size != fileSize)
        return true;
    if (state.writable != fileWritable) {
        writableChanged = true;
        return true;
    }
    return false;
}
