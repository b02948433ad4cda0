#include "ide/batch/fileclash.h"

#include "vqproject.h"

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

struct NamedFile {
    wxString description;
    std::optional<FileIdentity> identity;
};

NamedFile namedFile(const wxString& what, const wxString& name)
{
    return {what + wxS(" '") + name + wxS("'"), identify(name)};
}

bool clash(const NamedFile& written, const NamedFile& other)
{
    return written.identity && other.identity && *written.identity == *other.identity &&
           !S_ISCHR(written.identity->mode);
}

} // namespace

BatchFileNames batchFileNames(const wxCmdLineParser& parser, const wxString& traceLog)
{
    BatchFileNames names;
    names.traceLog = traceLog;
    parser.Found(wxS("o"), &names.output);
    parser.Found(wxS("ox"), &names.report);
    wxString project;
    if (parser.Found(wxS("p"), &project) && !project.empty())
        names.project = VqProject::fileToOpen(project).GetFullPath();
    wxString runFilter;
    if (parser.Found(wxS("rf"), &runFilter) && !runFilter.empty())
        names.runFilter = absoluteFileName(wxFileName(runFilter), wxString()).GetFullPath();
    return names;
}

wxString batchFileClash(const BatchFileNames& names)
{
    // The outputs first, then the files that no output may replace.
    std::vector<NamedFile> files;
    if (names.output.empty()) {
        struct stat status;
        files.push_back({wxS("standard output"),
                         fstat(STDOUT_FILENO, &status) == 0 ? std::optional(identityOf(status)) : std::nullopt});
    } else {
        files.push_back(namedFile(wxS("the output file"), names.output));
    }
    if (!names.report.empty())
        files.push_back(namedFile(wxS("the XML report file"), names.report));
    const size_t outputs = files.size();
    if (!names.project.empty())
        files.push_back(namedFile(wxS("the project file"), names.project));
    if (!names.runFilter.empty())
        files.push_back(namedFile(wxS("the run filter file"), names.runFilter));
    if (!names.traceLog.empty())
        files.push_back(namedFile(wxS("the trace log"), names.traceLog));
    for (size_t i = 0; i < outputs; ++i)
        for (size_t k = i + 1; k < files.size(); ++k)
            if (clash(files[i], files[k])) {
                const wxString text =
                    files[i].description + wxS(" and ") + files[k].description + wxS(" are the same file.");
                return text.Left(1).Upper() + text.Mid(1);
            }
    return {};
}
