#pragma once
// The environment of class descriptions of the application under test: the global descriptions
// (the shipped global file and the program's class folder), the project's descriptions (its
// class folder and what applications send in their handshake), the file records of both class
// folders and the combined list of those records that is sent to each connecting application.
//
// Changes happen on the main thread; the analysis and script threads read. Every change takes
// the writer side of one shared lock. Queries take the reader side themselves, but the pointers
// they answer stay valid only while the maps do not change: a caller that keeps a description,
// walks a parent chain or reads the public members holds a ReadGuard for the whole of it.
// A thread never changes the environment while it holds a ReadGuard (it would wait for itself).

#include "omrellib/_btree.h"
#include "omrellib/_vector.h"
#include "vqs/vqsenvclass.h"
#include "vqs/vqsenvclassfile.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

class wxDir;

namespace Omrel::VQS {

using VqsEnvClassMap = Containers::Map<std::wstring, VqsEnvClass*>;

class VqsEnv {
public:
    // Holds the reader side of the environment's lock; nested guards on one thread take it once.
    class ReadGuard {
    public:
        explicit ReadGuard(const VqsEnv& env);
        ~ReadGuard();
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;

    private:
        const VqsEnv& env;
        bool owns;
    };

    VqsEnv();
    VqsEnv(const VqsEnv&) = delete;
    VqsEnv& operator=(const VqsEnv&) = delete;

    // Drops everything, then loads "flex_classes.xml" of dataFolder and the class folder
    // "classinfo" of dataFolder into the global map.
    void loadGlobal(const std::wstring& dataFolder);
    // Empties the project map and loads the project's class folder into it.
    void reloadProjectCustom(const std::wstring& folder);
    void clearProjectCustom();
    // Merges class descriptions received from an application into the project map and into
    // the cache file of cacheFolder (vqsenvreceived.cpp).
    void addProjectCustomXMLs(std::wstring cacheFolder, const Containers::Vector<std::wstring>& xmlTexts);
    void clear();
    // Reads one class-description file into map; a later class replaces an earlier one of its name.
    void load(std::wstring path, VqsEnvClassMap& map);
    // Reads every "*.xml" file of a class folder, sorted by name, into map and their records into files.
    void loadCustomClassXmlDir(std::wstring folder, VqsEnvClassMap& map, VqsEnvClassFiles& files);
    void recreateDualData();
    // Deletes every description of map and empties it; the caller holds the writer side.
    static void clearClassMap(VqsEnvClassMap& map);

    // Queries: project descriptions hide global ones of the same name.
    bool classExists(const std::wstring& name) const;
    VqsEnvClass* findClass(const std::wstring& name) const;
    // The project's names in order, then the global names the project does not have, in order.
    void getClassNames(Containers::Vector<std::wstring>& names) const;
    // The combined list of file records, the program's folder first; none before the first build.
    std::optional<VqsEnvClassFiles> getDualData() const;

    // The global class file in the data folder, the class folder in the data folder and the
    // project's folder, and the class cache in the project's class folder.
    static constexpr const wchar_t* globalClassFileName = L"flex_classes.xml";
    static constexpr const wchar_t* classFolderName = L"classinfo";
    static constexpr const wchar_t* classCacheName = L"_cachedClassInfo.xml";
    // Whether reading a class folder takes a file of this name for a class file: a visible "*.xml".
    static bool isClassFileName(const std::wstring& name);
    // The names of the class files an open folder holds, sorted so that which of two descriptions of
    // one class wins does not depend on the order the file system lists them in.
    static std::vector<std::wstring> classFileNames(const wxDir& folder);

    // Far deeper than a class description goes (ClassInfo, Methods, Method, Argument), and far below
    // what a walk of a tree that recurses per level survives; deeper files and texts are refused.
    static constexpr int maxClassNesting = 32;

    void (*projectClassListChanged)() = nullptr;
    // Why the class cache may not be replaced at this path (empty when it may): the IDE knows files
    // of projects opened since its start that a run's own check never saw.
    std::wstring (*cacheRefusal)(const std::wstring& cachePath) = nullptr;
    VqsEnvClassMap globalClasses;
    VqsEnvClassMap projectClasses;
    VqsEnvClassFiles globalClassFiles;
    VqsEnvClassFiles projectClassFiles;
    std::optional<VqsEnvClassFiles> dualData;

private:
    std::unique_lock<std::shared_mutex> writeLock();
    // Reads a class file within its bound; false, with the load error said, when it cannot be read.
    static bool readClassFile(const std::wstring& path, std::string& bytes);
    // The classes of a class file's bytes, read from path.
    void load(const std::wstring& path, std::string_view bytes, VqsEnvClassMap& map);
    void rebuildDualData();
    // Puts cls into map under its name, deleting a class it replaces with the trace overrideTrace.
    static void replaceClass(VqsEnvClassMap& map, VqsEnvClass* cls, const wchar_t* overrideTrace);

    mutable std::shared_mutex lock;
    // Renewed under the writer side by every write; never the same for two states of any environments.
    std::atomic<uint64_t> generation;
};

// The one environment of the process.
extern VqsEnv vqsEnv;

} // namespace Omrel::VQS
