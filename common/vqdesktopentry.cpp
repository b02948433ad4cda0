/*
 * Leads from a desktop file id to the arguments of the command its entry starts. findDesktopEntry
 * tries the folders in the order desktopEntryFolders gives them, readDesktopExec takes the Exec
 * value out of the file found, and splitDesktopExec cuts it up. Two layers of escapes are undone
 * on the way, first those of the entry's strings and then those inside quotes, so a value has to
 * pass through readDesktopExec before it is split.
 */
#include "vqdesktopentry.h"

#include "omrellib/_utf8.h"
#include "vqs/vqsfilebytes.h"

#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string envOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    // A relative path counts as not set, and the fallback is used.
    return value && value[0] == '/' ? std::string(value) : fallback;
}

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Undoes the escapes of a desktop entry string value (\s \n \t \r \\); others stay as written.
std::string unescapeValue(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: out += '\\'; out += next;
        }
    }
    return out;
}

} // namespace

std::vector<std::string> desktopEntryFolders()
{
    std::vector<std::string> folders;
    const char* home = std::getenv("HOME");
    // With neither variable usable the text is empty, and the user's own folder is left out of the
    // list.
    const std::string dataHome = envOr("XDG_DATA_HOME", home ? std::string(home) + "/.local/share" : std::string());
    if (!dataHome.empty())
        folders.push_back(dataHome + "/applications");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::istringstream dirs(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && dir[0] == '/')
            folders.push_back(dir + "/applications");
    return folders;
}

std::string findDesktopEntry(const std::string& id)
{
    // The id is appended to a folder: a slash would lead to another one, and the dot test covers
    // "." and ".." too.
    if (id.empty() || id.find('/') != std::string::npos || id[0] == '.')
        return std::string();
    for (const std::string& folder : desktopEntryFolders()) {
        const std::string path = folder + "/" + id;
        if (isRegularFile(path))
            return path;
    }
    return std::string();
}

bool readDesktopExec(const std::string& path, std::string& exec)
{
    // Desktop entries are a few kilobytes; a larger file is none.
    constexpr size_t maxDesktopEntryBytes = Omrel::VQS::mebibyte;
    std::string bytes;
    if (Omrel::VQS::readFileBytes(Omrel::fromUtf8(path), bytes, maxDesktopEntryBytes).result !=
        Omrel::VQS::VqsFileRead::read)
        return false;
    std::istringstream in(bytes);
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // Each group header sets this anew, so an Exec key in a later group, such as a desktop
            // action, is not taken.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.compare(0, 4, "Exec") != 0)
            continue;
        size_t pos = 4;
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        // The prefix test also lets longer keys through, such as ExecX=1; they end here, as no
        // equals sign follows the blanks.
        if (pos >= line.size() || line[pos] != '=')
            continue;
        ++pos;
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        exec = unescapeValue(line.substr(pos));
        return true;
    }
    return false;
}

std::vector<std::string> splitDesktopExec(const std::string& exec)
{
    // Example: "/opt/my app/run" %u, quoted as shown, gives /opt/my app/run and %u.
    std::vector<std::string> args;
    std::string current;
    bool inArg = false;
    bool quoted = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size()
                       && std::string("\"`$\\").find(exec[i + 1]) != std::string::npos) {
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inArg)
                args.push_back(current);
            current.clear();
            inArg = false;
        } else {
            // Set before the quote is looked at, so that "" counts as an argument although it adds
            // no character.
            inArg = true;
            if (c == '"')
                quoted = true;
            else
                current += c;
        }
    }
    // The last argument has no blank after it; one whose closing quote is missing is also kept.
    if (inArg)
        args.push_back(current);
    return args;
}
