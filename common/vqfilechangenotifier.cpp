#include "vqfilechangenotifier.h"

#include "omrellib/_debug.h"
#include "vqs/vqsinheritance.h"

#include <wx/evtloop.h>
#include <wx/fswatcher.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>

DBG_UNIT_REGISTER()

wxDEFINE_EVENT(VQ_FILECHANGE_NOTIFY, wxThreadEvent);

namespace {

// How long changes are gathered before they are reported, once per folder.
constexpr int latencyMs = 1000;

// With attribute changes: a touch, which sets both times, and a chmod show as nothing else.
constexpr int watchedChanges =
    wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME | wxFSW_EVENT_MODIFY | wxFSW_EVENT_ATTRIB;

wxString folderText(const wxFileName& file)
{
    return file.GetPath(wxPATH_GET_VOLUME);
}

} // namespace

// Receives the watcher's events on the main thread and hands the changed folders on after the latency.
class VqFileChangeNotifierData : public wxEvtHandler {
public:
    explicit VqFileChangeNotifierData(wxEvtHandler* receiver) : receiver(receiver), latency(this)
    {
        Bind(wxEVT_FSWATCHER, &VqFileChangeNotifierData::onChange, this);
        Bind(wxEVT_TIMER, &VqFileChangeNotifierData::onLatency, this);
    }

    wxWeakRef<wxEvtHandler> receiver;
    std::unique_ptr<wxFileSystemWatcher> watcher;
    bool startQueued = false;

private:
    void onChange(wxFileSystemWatcherEvent& event)
    {
        if (event.GetChangeType() & (wxFSW_EVENT_WARNING | wxFSW_EVENT_ERROR)) {
            DBG_TRACE(L"File watcher: %s", event.GetErrorDescription().wc_str());
            return;
        }
        const wxString folder = folderText(event.GetPath());
        if (std::find(pending.begin(), pending.end(), folder) == pending.end())
            pending.push_back(folder);
        if (!latency.IsRunning())
            latency.StartOnce(latencyMs);
    }

    void onLatency(wxTimerEvent&)
    {
        for (const wxString& folder : pending) {
            if (!receiver)
                continue;
            auto* notice = new wxThreadEvent(VQ_FILECHANGE_NOTIFY, -1);
            notice->SetString(folder);
            receiver->QueueEvent(notice);
        }
        pending.clear();
    }

    Omrel::Containers::Vector<wxString> pending;
    wxTimer latency;
};

VqFileChangeNotifier::VqFileChangeNotifier(wxEvtHandler* receiver)
    : data(std::make_unique<VqFileChangeNotifierData>(receiver))
{
}

VqFileChangeNotifier::~VqFileChangeNotifier()
{
    destroyEventStream();
}

bool VqFileChangeNotifier::addPath(const wxFileName& file)
{
    if (folderText(file).empty())
        return false;
    for (PathItem& entry : entries) {
        if (entry.file.SameAs(file)) {
            ++entry.count;
            return true;
        }
    }
    entries.push_back({file, 1});
    return createEventStream();
}

bool VqFileChangeNotifier::removePath(const wxFileName& file)
{
    if (folderText(file).empty())
        return false;
    for (size_t i = 0; i < entries.size(); ++i) {
        PathItem& entry = entries.at(i);
        if (!entry.file.SameAs(file))
            continue;
        if (--entry.count > 0)
            return true;
        entries.eraseAt(i);
        createEventStream();
        return true;
    }
    return false;
}

bool VqFileChangeNotifier::createEventStream()
{
    if (entries.empty()) {
        destroyEventStream();
        return false;
    }
    if (!data->watcher) {
        // The watcher's events come through the running loop, so it cannot be made before there is one:
        // the folders wait for the first thing the loop does. Events handled outside any loop (a yield)
        // leave them waiting for the next addition or removal instead of asking again at once.
        if (!wxEventLoopBase::GetActive()) {
            if (!data->startQueued) {
                DBG_TRACE(L"File watcher: waiting for the event loop");
                data->startQueued = true;
                data->CallAfter([this] {
                    data->startQueued = false;
                    if (wxEventLoopBase::GetActive())
                        createEventStream();
                });
            }
            return true;
        }
        data->watcher = std::make_unique<wxFileSystemWatcher>();
        // The toolkit's descriptor for the changes, opened without the mark.
        Omrel::VQS::markDescriptorsCloseOnExec();
        data->watcher->SetOwner(data.get());
    }
    // Changes the watch folder by folder, so the folders that stay miss no change meanwhile.
    wxArrayString watched;
    data->watcher->GetWatchedPaths(&watched);
    for (const wxString& path : watched) {
        const wxFileName folder = wxFileName::DirName(path);
        const bool wanted = std::any_of(entries.begin(), entries.end(), [&](const PathItem& entry) {
            return wxFileName::DirName(folderText(entry.file)).SameAs(folder);
        });
        if (!wanted)
            data->watcher->Remove(folder);
    }
    bool ok = true;
    for (const PathItem& entry : entries) {
        const wxFileName folder = wxFileName::DirName(folderText(entry.file));
        const bool isWatched = std::any_of(watched.begin(), watched.end(), [&](const wxString& path) {
            return wxFileName::DirName(path).SameAs(folder);
        });
        if (isWatched)
            continue;
        if (data->watcher->Add(folder, watchedChanges))
            DBG_TRACE(L"File watcher: watching %s", folderText(entry.file).wc_str());
        else
            ok = false;
    }
    return ok;
}

void VqFileChangeNotifier::destroyEventStream()
{
    data->watcher.reset();
}
