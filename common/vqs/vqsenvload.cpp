/*
 * Turns class description XML from disk into classes in a map given by the caller, global or
 * project. A file is read whole under a size cap, parsed without the write lock, and its finished
 * classes are put in the map under that lock. Files of a class folder are also decoded to text and
 * kept as records for the agent, within one size budget that the global and project lists share.
 * The dual data is rebuilt once a folder's files have been gone through.
 */
#include "vqs/vqsenv.h"

#include "omrellib/_debug.h"
#include "omrellib/_exception.h"
#include "omrellib/_utf8.h"
#include "vqs/vqsdecode.h"
#include "vqs/vqsenverror.h"
#include "vqs/vqsenvpath.h"
#include "vqs/vqsfilebytes.h"
#include "vqs/vqsprogramstop.h"
#include "vqs/vqxmlreader.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/log.h>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {

// What a record takes in the list of class files sent to the agent.
size_t recordBytes(const std::wstring& fileName, const std::wstring& xml)
{
    // Counted in UTF-8 bytes plus a fixed allowance: "a.xml" with 100 ASCII characters of XML
    // takes 5 + 100 + classListBytesPerFile.
    return utf8Length(fileName) + utf8Length(xml) + classListBytesPerFile;
}

size_t listBytes(const VqsEnvClassFiles& records)
{
    size_t bytes = 0;
    for (const VqsEnvClassFileRef& record : records)
        bytes += recordBytes(record->fileName, record->xml);
    return bytes;
}

// Ends the reading of a class file when the program is ending.
struct LoadStopped {};

// The text of a class folder's file for its record; none, with the reason said or traced, when there
// is none.
std::optional<std::wstring> classFileText(const std::string& bytes, const std::wstring& path,
                                          const std::wstring& name)
{
    VqsDecodeResult decoded = decodeScriptBytes(bytes);
    if (!decoded.error.empty()) {
        DBG_TRACE(L"ENV: Can't load custom classes file: %s", name.c_str());
        loadEnvError(path, decoded.error);
        return std::nullopt;
    }
    // An empty text is only traced and its file skipped; a decoding error is also reported through
    // loadEnvError.
    if (decoded.text.empty()) {
        DBG_TRACE(L"ENV: Empty or Invalid custom classes file: %s", name.c_str());
        return std::nullopt;
    }
    // The explicit move is needed to avoid a copy: a member of a local object is not moved
    // implicitly on return.
    return std::move(decoded.text);
}

} // namespace

// Reports a failure itself, so callers just skip the file when it returns false.
bool VqsEnv::readClassFile(const std::wstring& path, std::string& bytes)
{
    const VqsFileReadResult read = readFileBytes(path, bytes, maxClassFileBytes);
    if (read.result == VqsFileRead::read)
        return true;
    DBG_TRACE(L"ENV: Can't read class information file: %s: %s", path.c_str(),
              fileReadReason(read, maxClassFileBytes).c_str());
    loadEnvError(path, refusalReason(read, maxClassFileBytes));
    return false;
}

// A relative path counts from the working folder here, while class folders count from the
// executable's folder.
void VqsEnv::load(std::wstring path, VqsEnvClassMap& map)
{
    path = absolutePath(path, currentFolder());
    std::string bytes;
    if (readClassFile(path, bytes))
        load(path, bytes, map);
}

// Classes gather in a local list first, so a malformed or too deeply nested file, or a stop
// request, leaves the map as it was.
void VqsEnv::load(const std::wstring& path, std::string_view bytes, VqsEnvClassMap& map)
{
    DBG_TRACE(L"ENV: Loading class information file " + path);
    // The classes in the order read, null for a ClassInfo without a name; none after one that does not
    // read. Each element goes as soon as its class is built: a large file is never held as one tree.
    std::vector<std::unique_ptr<VqsEnvClass>> classes;
    std::optional<std::wstring> classError;
    VqXmlReader reader;
    reader.maxDepth = maxClassNesting;
    // The reader hands over each child of the root by this callback while read() is still running;
    // throwing is how a stop request gets out of it.
    reader.takeRootChild = [&](VqXmlNode&& child) {
        if (programStopRequested())
            throw LoadStopped();
        // After a class fails, later children are dropped but parsing goes on. If the second of
        // three classes fails, the first is kept and the third ignored; if the XML after them is
        // malformed, not even the first reaches the map.
        if (classError || !reader.root()->isElement("AllClasses") || !child.isElement("ClassInfo"))
            return;
        if (!child.attribute("Name")) {
            classes.push_back(nullptr);
            return;
        }
        try {
            classes.push_back(std::make_unique<VqsEnvClass>(child));
        } catch (const Exceptions::ExceptionBase& e) {
            classError = e.message;
        }
    };
    VqXmlReader::Result result = VqXmlReader::Result::malformed;
    try {
        result = reader.read(bytes);
    } catch (const LoadStopped&) {
        DBG_TRACE(L"ENV: Loading stopped in " + path);
        return;
    }
    if (result == VqXmlReader::Result::tooDeep) {
        loadEnvError(path, tooDeepReason());
        return;
    }
    // Well-formed XML with another root element is refused just like malformed XML, with no reason
    // given.
    if (result != VqXmlReader::Result::read || !reader.root() || !reader.root()->isElement("AllClasses")) {
        loadEnvError(path);
        return;
    }
    {
        // The lock covers only the handover, not the parsing. release() gives up ownership, so the
        // map side owns the class from here on.
        auto writer = writeLock();
        for (std::unique_ptr<VqsEnvClass>& cls : classes) {
            if (cls)
                replaceClass(map, cls.release(), L"Overriding class %1% info");
            else
                DBG_TRACE(L"Invalid node found");
        }
    }
    // Runs after the lock's block has ended, so the error is not reported with the write lock
    // held. The detail goes to the trace; the report names only the path.
    if (classError) {
        // The classes before the bad one stay; the rest of the file is not read.
        DBG_TRACE(L"ENV: " + *classError + L" in " + path);
        loadEnvError(path);
    }
}

// The last argument makes a leading dot special: "a.xml" matches, ".a.xml" does not, in line with
// the folder listing, which does not ask for hidden files.
bool VqsEnv::isClassFileName(const std::wstring& name)
{
    return wxMatchWild(wxS("*.xml"), name, true);
}

std::vector<std::wstring> VqsEnv::classFileNames(const wxDir& folder)
{
    std::vector<std::wstring> names;
    wxString name;
    for (bool more = folder.GetFirst(&name, wxS("*.xml"), wxDIR_FILES); more; more = folder.GetNext(&name))
        names.push_back(name.ToStdWstring());
    // A folder lists its files in no fixed order; sorting makes the load order, and so which files
    // fit the size budget, repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void VqsEnv::loadCustomClassXmlDir(std::wstring folder, VqsEnvClassMap& map, VqsEnvClassFiles& files)
{
    {
        // Cleared before the folder is checked, so a missing or unreadable folder leaves an empty
        // list instead of the previous folder's records.
        auto writer = writeLock();
        files.clear();
    }
    folder = absolutePath(folder, executableFolder());
    if (!wxDir::Exists(folder)) {
        DBG_TRACE(L"ENV: Custom classes xml directory %s does not exists.", folder.c_str());
        return;
    }
    wxDir dir;
    {
        // Silences the toolkit's own message; the failure is traced below.
        wxLogNull quiet;
        dir.Open(folder);
    }
    if (!dir.IsOpened()) {
        DBG_TRACE(L"ENV: Can't open custom classes xml directory %s.", folder.c_str());
        return;
    }
    DBG_TRACE(L"ENV: Looking for custom class files in: %s", folder.c_str());
    // The other folder's records travel in the same list.
    size_t bytesInList = listBytes(&files == &globalClassFiles ? projectClassFiles : globalClassFiles);
    for (const std::wstring& name : classFileNames(dir)) {
        // Leaves the loop but not the method: files already taken stay, and the dual data is still
        // rebuilt.
        if (programStopRequested())
            break;
        const std::wstring path = folder + L"/" + name;
        std::string bytes;
        if (!readClassFile(path, bytes))
            continue;
        {
            std::optional<std::wstring> text = classFileText(bytes, path, name);
            if (!text)
                continue;
            const size_t bytesOfFile = recordBytes(name, *text);
            // A file over the budget loses both its record and its classes, but the loop goes on:
            // with 10 bytes left, a record of 12 is skipped and a later one of 8 still fits.
            if (bytesInList + bytesOfFile > maxClassListBytes) {
                // Counted in the text the agent gets, not in the files' bytes.
                loadEnvError(path, L"The class files of the program and the project together would hold more than " +
                                       std::to_wstring(maxClassListBytes / mebibyte) + L" MB of text as UTF-8.");
                continue;
            }
            bytesInList += bytesOfFile;
            DBG_TRACE(L"ENV: Loading custom classes file: %s", name.c_str());
            // Held just to the end of this block, because load below takes the write lock itself.
            auto writer = writeLock();
            files.push_back(std::make_shared<const VqsEnvClassFile>(VqsEnvClassFile{name, std::move(*text)}));
        }
        // The parser gets the file's raw bytes; the decoded text serves the record alone.
        load(path, bytes, map);
    }
    recreateDualData();
}

void VqsEnv::loadGlobal(const std::wstring& dataFolder)
{
    DBG_TRACE(L"ENV: Loading global class information...");
    clear();
    load(dataFolder + L"/" + globalClassFileName, globalClasses);
    // Needed before the folder is read, since loadCustomClassXmlDir returns without rebuilding
    // when the folder is missing or cannot be opened.
    recreateDualData();
    loadCustomClassXmlDir(dataFolder + L"/" + classFolderName, globalClasses, globalClassFiles);
    DBG_TRACE(L"ENV: Global class information loaded");
}

void VqsEnv::reloadProjectCustom(const std::wstring& folder)
{
    DBG_TRACE(L"ENV: Loading project class information...");
    {
        auto writer = writeLock();
        // Only the classes are emptied here; loadCustomClassXmlDir clears the matching records.
        clearClassMap(projectClasses);
    }
    loadCustomClassXmlDir(folder, projectClasses, projectClassFiles);
    DBG_TRACE(L"ENV: Project class information loaded");
}

} // namespace Omrel::VQS
