/*
 * Resolves a name or descriptor to a device and inode or, for a name with nothing there, to the
 * place where a file would be created. For a name, stat answers first; only when it fails are the
 * links walked one by one, the last place standing for the missing file. Comparisons then work on
 * these results alone, without going back to the disk.
 */
#include "vqfileidentity.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// As many links as the system follows in one name.
constexpr int linkLimit = 40;

FileIdentity identityOf(const struct stat& status)
{
    return {true, status.st_dev, status.st_ino, status.st_mode, {}};
}

std::vector<fs::path> placesAlongPath(fs::path path)
{
    std::vector<fs::path> places;
    std::error_code error;
    // Gives up to 41 places: the name and 40 targets. A cycle therefore ends with a link still
    // last, which identifyPath turns into no identity.
    for (int links = 0; links <= linkLimit; ++links) {
        const fs::path folder = fs::canonical(path.has_parent_path() ? path.parent_path() : fs::path("."), error);
        if (error)
            break;
        const fs::path place = folder / path.filename();
        places.push_back(place);
        if (!fs::is_symlink(place, error))
            break;
        const fs::path target = fs::read_symlink(place, error);
        if (error)
            break;
        // A relative target counts from the link's folder: ../b/f in /a becomes /a/../b/f, and the
        // next turn's canonical makes it /b/f.
        path = target.is_absolute() ? target : folder / target;
    }
    return places;
}

} // namespace

bool FileIdentity::operator==(const FileIdentity& other) const
{
    if (exists != other.exists)
        return false;
    return exists ? device == other.device && inode == other.inode : place == other.place;
}

std::vector<fs::path> placesAlongLinks(const wxString& name)
{
    return placesAlongPath(fs::path(name.fn_str().data()));
}

std::optional<FileIdentity> identify(const wxString& name)
{
    return identifyPath(fs::path(name.fn_str().data()));
}

std::optional<FileIdentity> identifyPath(const fs::path& name)
{
    struct stat status;
    if (stat(name.c_str(), &status) == 0)
        return identityOf(status);
    // A link to nothing creates the file it names.
    const std::vector<fs::path> places = placesAlongPath(name);
    std::error_code error;
    if (places.empty() || fs::is_symlink(places.back(), error))
        return std::nullopt;
    FileIdentity missing;
    missing.place = places.back();
    return missing;
}

std::optional<FileIdentity> identifyDescriptor(int descriptor)
{
    struct stat status;
    if (fstat(descriptor, &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

bool sameKeptFile(const std::optional<FileIdentity>& one, const std::optional<FileIdentity>& other)
{
    // A missing file keeps mode 0, so two names for one uncreated file still match.
    return one && other && *one == *other && !S_ISCHR(one->mode);
}

wxString namedFileText(const wxString& what, const wxString& name)
{
    return what + wxS(" '") + name + wxS("'");
}

wxString sameFileReason(const wxString& one, const wxString& other)
{
    const wxString text = one + wxS(" and ") + other + wxS(" are the same file.");
    return text.Left(1).Upper() + text.Mid(1);
}
