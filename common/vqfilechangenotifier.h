#pragma once
// Watches the folders that hold the open documents and tells the front end, once per folder and
// at most about once a second, that something in a folder changed; the front end then asks each
// open document whether its own file changed. A folder used by several documents is watched once,
// with a use count. Used on the main thread only; changes arrive through its event loop, so folders
// added before the loop runs are watched from its first turn on.

#include "omrellib/_vector.h"

#include <wx/event.h>
#include <wx/filename.h>

#include <memory>

// A change in a watched folder: a wxThreadEvent with id -1 whose string is the folder's path.
wxDECLARE_EVENT(VQ_FILECHANGE_NOTIFY, wxThreadEvent);

class VqFileChangeNotifierData;

class VqFileChangeNotifier {
public:
    struct PathItem {
        wxFileName file; // the folder: a document's file name without name and extension
        int count;       // how many documents asked for it; at least 1
    };

    // Events go to the receiver while it exists; nothing is posted once it is gone.
    explicit VqFileChangeNotifier(wxEvtHandler* receiver);
    ~VqFileChangeNotifier();
    VqFileChangeNotifier(const VqFileChangeNotifier&) = delete;
    VqFileChangeNotifier& operator=(const VqFileChangeNotifier&) = delete;

    // Nothing needs starting here; true.
    bool launch() { return true; }
    // Starts watching the file's folder, or counts one more user of it; false for a name without
    // a folder, or when the folder cannot be watched.
    [[nodiscard]] bool addPath(const wxFileName& file);
    // Counts one user less and stops watching the folder with the last; false when it was not added.
    [[nodiscard]] bool removePath(const wxFileName& file);
    // Brings the watch in line with the entries; with none left the watch ends and the answer is false.
    bool createEventStream();
    void destroyEventStream();

private:
    std::unique_ptr<VqFileChangeNotifierData> data;
    Omrel::Containers::Vector<PathItem> entries;
};
