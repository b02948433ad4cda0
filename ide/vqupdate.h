#pragma once
// Asking the update-check service whether a newer build exists. The worker thread makes one HTTP GET
// and hands each notification to the main thread, which records the check date and delivers it to
// the receiving window, looked up by id there. Needs no display: the IDE installs the window lookup.

#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class wxXmlNode;
struct Preferences;

// The offered release, as the service's reply names it.
struct VqUpdateInfo {
    int32_t ver_major = 0;
    int32_t ver_minor = 0;
    int32_t build_num = 0;
    wxString url;
    wxString message;
};

// A notification: id 1, string = text, int = VqCheckForUpdate::CheckResult, client data = a
// VqUpdateInfo for kind 4 only, owned by whoever takes it out of the event.
wxDECLARE_EVENT(VQ_UPDATE_NOTIFY, wxCommandEvent);

class VqCheckForUpdate : public wxThread {
public:
    enum CheckResult { crProgress = 1, crError = 2, crUpToDate = 3, crNewVersion = 4, crUnexpected = 5 };

    VqCheckForUpdate(long windowId, wxString url);

    ExitCode Entry() override;
    int doEntry();
    // Fills info from the reply's body, or from its root element; false when the reply is not update
    // information.
    static bool readUpdateReply(const std::string& body, VqUpdateInfo* info);
    static bool processUpdateInfo(wxXmlNode* root, VqUpdateInfo* info);
    // Hands the notification to the main thread; info's ownership goes with it.
    void sendNotification(CheckResult kind, wxString text, VqUpdateInfo* info);
    // Asks the worker to end; it notices within one wait slice.
    void requestStop();
    uint64_t getSerial() const { return serial; }

    // The largest reply body read; a longer one is not update information.
    static constexpr size_t maxReplyBytes = 64 * 1024;

private:
    long windowId;
    wxString url;
    uint64_t serial;
    std::atomic<bool> stopRequested{false};
};

void checkForVanquilUpdate(long windowId);
void autoCheckForVanquilUpdate(long windowId);
// Stops the running worker at once and joins it; its notifications not yet delivered are dropped.
void deleteUpdateThread();

// Whether the automatic check is due at `now` by the preferences.
bool isUpdateCheckDue(const Preferences& p, const wxDateTime& now);
// The request's address for the service at host ("name" or "name:port").
wxString updateRequestUrl(const wxString& host, const wxString& uid);

// Finds the handler of the window with that id on the main thread, or null when it is gone.
using UpdateReceiverLookup = std::function<wxEvtHandler*(long windowId)>;
void setUpdateReceiverLookup(UpdateReceiverLookup lookup);
