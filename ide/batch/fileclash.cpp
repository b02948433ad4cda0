#include "ide/batch/fileclash.h"

#include "ide/vqconfig.h"
#include "vqfolders.h"
#include "vqproject.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsincludes.h"

#include <wx/dir.h>
#include <wx/log.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The file a name leads to: what is there, or the place a file would be created at.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    std::filesystem::path place;

    bool operator==(const FileIdentity& other) const
    {
        if (exists != other.exists)
            return false;
        return exists ? device == other.device && inode == other.inode : place == other.place;
    }
};

FileIdentity identityOf(const struct stat& status)
{
    return {true, status.st_dev, status.st_ino, status.st_mode, {}};
}

// As many links as the system follows in one name.
constexpr int linkLimit = 40;

// Nothing when no file can be there: its folder is missing, or its links go round.
std::optional<FileIdentity> identify(const wxString& name)
{
    namespace fs = std::filesystem;
    fs::path path(name.fn_str().data());
    struct stat status;
    if (stat(path.c_str(), &status) == 0)
        return identityOf(status);
    // A link to nothing creates the file it names.
    std::error_code error;
    for (int links = 0; fs::is_symlink(path, error); ++links) {
        const fs::path target = fs::read_symlink(path, error);
        if (error || links == linkLimit)
            return std::nullopt;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    const fs::path folder = fs::canonical(path.has_parent_path() ? path.parent_path() : fs::path("."), error);
    if (error)
        return std::nullopt;
    FileIdentity missing;
    missing.place = folder / path.filename();
    return missing;
}

// What a file is to the run, where two of them may share what is written.
enum class FileRole { standardStream, messages, other };

struct NamedFile {
    wxString description;
    std::optional<FileIdentity> identity;
    FileRole role = FileRole::other;
};

NamedFile namedFile(const wxString& what, const wxString& name, FileRole role = FileRole::other)
{
    return {what + wxS(" '") + name + wxS("'"), identify(name), role};
}

NamedFile standardStream(const wxString& what, int descriptor)
{
    struct stat status;
    return {what, fstat(descriptor, &status) == 0 ? std::optional(identityOf(status)) : std::nullopt,
            FileRole::standardStream};
}

bool clash(const NamedFile& written, const NamedFile& other)
{
    if (!written.identity || !other.identity || !(*written.identity == *other.identity) ||
        S_ISCHR(written.identity->mode))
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

// The names of the files a run reads from the class folders and the project's class folder.
using Omrel::VQS::VqsEnv;

// Every class file the run reads from the folder: its plain, visible "*.xml" files.
void addClassFolder(const wxString& folder, std::vector<RunInput>& inputs)
{
    if (!wxDir::Exists(folder))
        return;
    wxArrayString files;
    {
        wxLogNull quiet;
        wxDir::GetAllFiles(folder, &files, wxS("*.xml"), wxDIR_FILES);
    }
    files.Sort();
    for (const wxString& file : files)
        if (wxFileName(file).GetFullName() != VqsEnv::classCacheName)
            inputs.push_back({wxS("the class file"), file});
}

// The project's scripts, the files they include by a literal name and its class folder, with the
// class cache that the run may write there. Nothing when the project does not open: the run says why.
void addProjectFiles(const wxString& projectName, std::vector<RunInput>& inputs)
{
    VqProject project;
    if (!project.open(projectName))
        return;
    std::vector<std::wstring> scripts;
    for (VqProjectNode node = project.getRootNode().getNextScript(); !node.isNull(); node = node.getNextScript()) {
        scripts.push_back(node.getFileName().GetFullPath().ToStdWstring());
        inputs.push_back({wxS("the script file"), scripts.back()});
    }
    for (const std::wstring& include : Omrel::VQS::literalIncludes(scripts, project.dir.ToStdWstring()))
        inputs.push_back({wxS("the included file"), include});
    const wxString classFolder = project.dir + wxS("/") + VqsEnv::classFolderName;
    inputs.push_back({wxS("the class cache"), classFolder + wxS("/") + VqsEnv::classCacheName});
    addClassFolder(classFolder, inputs);
}

} // namespace

RunFileNames runFileNames(const wxCmdLineParser& parser, const wxString& traceLog)
{
    RunFileNames names;
    names.batch = parser.Found(wxS("b"));
    names.traceLog = traceLog;
    wxString project;
    const bool hasProject = parser.Found(wxS("p"), &project) && !project.empty();
    if (hasProject)
        names.inputs.push_back({wxS("the project file"), VqProject::fileToOpen(project).GetFullPath()});
    // The IDE writes nothing else before the user acts.
    if (!names.batch)
        return names;
    parser.Found(wxS("o"), &names.output);
    parser.Found(wxS("ox"), &names.report);
    wxString runFilter;
    if (parser.Found(wxS("rf"), &runFilter) && !runFilter.empty())
        names.inputs.push_back(
            {wxS("the run filter file"), absoluteFileName(wxFileName(runFilter), wxString()).GetFullPath()});
    if (hasProject)
        addProjectFiles(project, names.inputs);
    const wxString dataFolder = getDataDir();
    names.inputs.push_back({wxS("the global class file"), dataFolder + wxS("/") + VqsEnv::globalClassFileName});
    addClassFolder(dataFolder + wxS("/") + VqsEnv::classFolderName, names.inputs);
    for (const wxString& preferences : preferencesFiles())
        names.inputs.push_back({wxS("the preferences file"), preferences});
    return names;
}

wxString runFileClash(const RunFileNames& names)
{
    // The outputs first, then the files that no output may replace.
    std::vector<NamedFile> files;
    if (names.batch) {
        files.push_back(standardStream(wxS("standard output"), STDOUT_FILENO));
        files.push_back(standardStream(wxS("standard error"), STDERR_FILENO));
    }
    if (!names.output.empty())
        files.push_back(namedFile(wxS("the output file"), names.output, FileRole::messages));
    if (!names.report.empty())
        files.push_back(namedFile(wxS("the XML report file"), names.report));
    if (!names.traceLog.empty())
        files.push_back(namedFile(wxS("the trace log"), names.traceLog));
    const size_t outputs = files.size();
    for (const RunInput& input : names.inputs)
        files.push_back(namedFile(input.description, input.name));
    for (size_t i = 0; i < outputs; ++i)
        for (size_t k = i + 1; k < files.size(); ++k)
            if (clash(files[i], files[k])) {
                const wxString text =
                    files[i].description + wxS(" and ") + files[k].description + wxS(" are the same file.");
                return text.Left(1).Upper() + text.Mid(1);
            }
    return {};
}
