#include "ide/batch/fileclash.h"

#include "ide/vqconfig.h"
#include "vqfileidentity.h"
#include "vqfolders.h"
#include "vqproject.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsincludes.h"

#include <wx/dir.h>
#include <wx/log.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a file is to the run, where two of them may share what is written.
enum class FileRole { standardStream, messages, other };

struct NamedFile {
    wxString description;
    std::optional<FileIdentity> identity;
    FileRole role = FileRole::other;
};

NamedFile namedFile(const wxString& what, const wxString& name, FileRole role = FileRole::other)
{
    return {namedFileText(what, name), identify(name), role};
}

NamedFile standardStream(const wxString& what, int descriptor)
{
    return {what, identifyDescriptor(descriptor), FileRole::standardStream};
}

bool clash(const NamedFile& written, const NamedFile& other)
{
    if (!sameKeptFile(written.identity, other.identity))
        return false;
    const auto roles = [&](FileRole first, FileRole second) {
        return (written.role == first && other.role == second) || (written.role == second && other.role == first);
    };
    // The shell may point both standard streams at one file. Without -o the messages share standard
    // output with what the application prints; through a pipe, as with -o /dev/stdout, they still may.
    const bool stream = S_ISFIFO(written.identity->mode) || S_ISSOCK(written.identity->mode);
    return !roles(FileRole::standardStream, FileRole::standardStream) &&
           !(stream && roles(FileRole::standardStream, FileRole::messages));
}

using Omrel::VQS::VqsEnv;

// Every class file the run reads from the folder.
void addClassFolder(const wxString& folder, RunFileNames& names)
{
    names.classFolders.push_back(folder);
    if (!wxDir::Exists(folder))
        return;
    wxDir dir;
    {
        wxLogNull quiet;
        dir.Open(folder);
    }
    if (!dir.IsOpened())
        return;
    for (const std::wstring& name : VqsEnv::classFileNames(dir))
        if (name != VqsEnv::classCacheName)
            names.inputs.push_back({wxS("the class file"), folder + wxS("/") + name});
}

// The project's scripts, the files they include by a literal name and its class folder, with the
// class cache that the run may write there. Nothing when the project does not open: the run says why.
void addProjectFiles(const wxString& projectName, RunFileNames& names)
{
    VqProject project;
    if (!project.open(projectName))
        return;
    std::vector<std::wstring> scripts;
    for (VqProjectNode node = project.getRootNode().getNextScript(); !node.isNull(); node = node.getNextScript()) {
        scripts.push_back(node.getFileName().GetFullPath().ToStdWstring());
        names.inputs.push_back({wxS("the script file"), scripts.back()});
    }
    for (const std::wstring& include : Omrel::VQS::literalIncludes(scripts, project.dir.ToStdWstring()))
        names.inputs.push_back({wxS("the included file"), include});
    const wxString classFolder = project.dir + wxS("/") + VqsEnv::classFolderName;
    names.classCache = classFolder + wxS("/") + VqsEnv::classCacheName;
    addClassFolder(classFolder, names);
    if (!names.batch)
        names.inputs.push_back({wxS("the workspace file"), workspaceFileName(project.getFileName())});
}

// The class file an output would become, as the run reads its class folders after the output is
// made: the output's name, or a link's on the way, is a class file's name in one of the folders.
std::optional<RunInput> classFileToBe(const wxString& output, const std::vector<fs::path>& classFolders)
{
    for (const fs::path& place : placesAlongLinks(output))
        if (VqsEnv::isClassFileName(wxString(place.filename().c_str(), *wxConvFileName).ToStdWstring()) &&
            std::find(classFolders.begin(), classFolders.end(), place.parent_path()) != classFolders.end())
            return RunInput{wxS("the class file"), wxString(place.c_str(), *wxConvFileName)};
    return std::nullopt;
}

bool isInput(const NamedFile& stream, const std::vector<NamedFile>& inputs)
{
    return std::any_of(inputs.begin(), inputs.end(),
                       [&](const NamedFile& input) { return sameKeptFile(stream.identity, input.identity); });
}

} // namespace

RunFileNames knownFiles(const wxString& projectFile, bool batch)
{
    RunFileNames names;
    names.batch = batch;
    if (!projectFile.empty()) {
        names.inputs.push_back({wxS("the project file"), VqProject::fileToOpen(projectFile).GetFullPath()});
        addProjectFiles(projectFile, names);
    }
    const wxString dataFolder = getDataDir();
    names.inputs.push_back({wxS("the global class file"), dataFolder + wxS("/") + VqsEnv::globalClassFileName});
    addClassFolder(dataFolder + wxS("/") + VqsEnv::classFolderName, names);
    for (const wxString& preferences : preferencesFiles())
        names.inputs.push_back({wxS("the preferences file"), preferences});
    return names;
}

std::vector<RunInput> inputsOf(const RunFileNames& names)
{
    std::vector<RunInput> inputs = names.inputs;
    if (!names.classCache.empty())
        inputs.push_back({wxS("the class cache"), names.classCache});
    return inputs;
}

RunFileNames runFileNames(const wxCmdLineParser& parser, const wxString& traceLog)
{
    wxString project;
    parser.Found(wxS("p"), &project);
    RunFileNames names = knownFiles(project, parser.Found(wxS("b")));
    names.traceLog = traceLog;
    // The IDE writes no messages nor report, and reads no run filter.
    if (names.batch) {
        parser.Found(wxS("o"), &names.output);
        parser.Found(wxS("ox"), &names.report);
        wxString runFilter;
        if (parser.Found(wxS("rf"), &runFilter) && !runFilter.empty())
            names.inputs.push_back(
                {wxS("the run filter file"), absoluteFileName(wxFileName(runFilter), wxString()).GetFullPath()});
    }
    return names;
}

RunFileClash runFileClash(const RunFileNames& names)
{
    RunFileClash result;
    std::vector<fs::path> classFolders;
    for (const wxString& folder : names.classFolders)
        if (const std::vector<fs::path> places = placesAlongLinks(folder); !places.empty())
            classFolders.push_back(places.back());
    // The outputs first, then the files that no output may replace.
    std::vector<NamedFile> outputs;
    std::vector<RunInput> inputs = inputsOf(names);
    if (names.batch) {
        outputs.push_back(standardStream(wxS("standard output"), STDOUT_FILENO));
        outputs.push_back(standardStream(wxS("standard error"), STDERR_FILENO));
    }
    const auto addOutput = [&](const wxString& what, const wxString& name, FileRole role) {
        if (name.empty())
            return;
        outputs.push_back(namedFile(what, name, role));
        if (const std::optional<RunInput> classFile = classFileToBe(name, classFolders))
            inputs.push_back(*classFile);
    };
    addOutput(wxS("the output file"), names.output, FileRole::messages);
    addOutput(wxS("the XML report file"), names.report, FileRole::other);
    addOutput(wxS("the trace log"), names.traceLog, FileRole::other);
    std::vector<NamedFile> read;
    for (const RunInput& input : inputs)
        read.push_back(namedFile(input.description, input.name));
    result.standardOutputIsInput = isInput(standardStream(wxS("standard output"), STDOUT_FILENO), read);
    result.standardErrorIsInput = isInput(standardStream(wxS("standard error"), STDERR_FILENO), read);

    for (size_t i = 0; i < outputs.size(); ++i) {
        for (size_t k = i + 1; k < outputs.size(); ++k)
            if (clash(outputs[i], outputs[k])) {
                result.reason = sameFileReason(outputs[i].description, outputs[k].description);
                return result;
            }
        for (const NamedFile& input : read)
            if (clash(outputs[i], input)) {
                result.reason = sameFileReason(outputs[i].description, input.description);
                return result;
            }
    }
    // The cache is written by replacing its name: what matters is a file read through that name.
    if (!names.classCache.empty())
        result.reason = readThroughReason(wxS("the class cache"), names.classCache, names.inputs);
    return result;
}
