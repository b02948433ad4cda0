#pragma once
// The project document: the XML of a ".vqp" file, where that file lies, whether it changed
// since it was saved, what it looked like on disk, and a cache of names relative to it.
//
// File format (version "1.0"; element and attribute names are case-sensitive):
//   <Project App="Vanquil" Version="1.0">
//     <Options>
//       <Launch AppLoadType=".." sdkVer=".." loaderURL=".." Param=".." CloseBrowser="0|1"
//               WaitForAgent="0|1" LaunchBrowser="0|1"/>
//       <Connection AcceptAlways="0|1" AllowMulti="0|1"/>
//     </Options>
//     <Scripts>                 children in display order
//       <Group Label=".."><Scripts>...</Scripts></Group>
//       <Script File="rel/path.vqs"/>   relative to the project's folder, written with "/",
//     </Scripts>                        read with "/" and "\" both as separators
//   </Project>
// Control characters that XML 1.0 cannot hold are stored as visible escapes ("\x01"), so that
// every saved project opens again.

#include "vqprojectnode.h"
#include "vqprojectoptions.h"

#include "omrellib/_btree.h"
#include "vqs/vqsenvpath.h"

#include <wx/string.h>
#include <wx/xml/xml.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class wxConfigBase;

class VqProject : public wxXmlDocument {
public:
    VqProject() = default;
    VqProject(const VqProject&) = delete;
    VqProject& operator=(const VqProject&) = delete;

    bool create();
    // Only a regular file is read: a FIFO, a socket or a device is refused at once, never waited on.
    // On failure openFailure says why, as a sentence for the user.
    [[nodiscard]] bool open(const wxString& path);
    // The file open reads for path: the name made absolute, or with the extension "vqp" added when
    // the name has none and names nothing or a folder, and a project of that name is there.
    static wxFileName fileToOpen(const wxString& path);
    [[nodiscard]] bool save();
    [[nodiscard]] bool save(const wxString& path);
    wxString getFileName() const;
    // Made on first use over the first Options element (appended when missing); null while
    // the project has no root element.
    VqProjectOptions* options();
    VqProjectNode getRootNode() { return VqProjectNode(rootElement, this); }

    bool resetFileChangeInfo();
    bool isFileChangedOnDisk(bool& writableOnly);

    wxString getRelativeFileName(const wxString& path);
    void loadNodesSet(wxConfigBase* config, Omrel::Containers::Set<VqProjectNode>& set,
                      Omrel::Containers::Map<wxString, VqProjectNode>* cache, int types);

    // File times in nanoseconds since the epoch; noFileTime until a state is recorded,
    // unknownFileTime where the file system keeps no creation time.
    static constexpr int64_t noFileTime = std::numeric_limits<int64_t>::min();
    static constexpr int64_t unknownFileTime = std::numeric_limits<int64_t>::min() + 1;

    wxXmlNode* rootElement = nullptr;
    std::unique_ptr<VqProjectOptions> projectOptions;
    wxString dir;
    wxString name;
    wxString ext;
    bool modifiedFlag = false;
    bool newFlag = false;
    int64_t creationTime = noFileTime;
    int64_t modificationTime = noFileTime;
    uint64_t fileSize = 0;
    bool writable = false;
    Omrel::Containers::Map<wxString, wxString> relativeNames;
    wxString openFailure;

private:
    // The whole file, or false with openFailure set.
    bool readProjectFile(const wxString& path, std::string& bytes);

    struct StoredFile {
        wxXmlNode* element;
        bool present;
        wxString text;
    };
    using StoredFiles = std::vector<StoredFile>;

    bool writeFile();
    StoredFiles rebaseScriptFiles(const wxString& fromDir, const wxString& toDir);
    void restoreScriptFiles(const StoredFiles& stored);
    void forgetDocument();
};

// Script and project paths follow the engine's path rule.
using Omrel::VQS::absoluteFileName;

// The IDE's desktop file of a project file: its extension replaced by "vqw", or added when it has none.
wxString workspaceFileName(const wxString& projectFile);
