// pc/HostFileSystem.cpp
// Case-blind DOS paths and wildcard search over the host file system.
#include "pc/HostFileSystem.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>

namespace pc {

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

/// ASCII letters only, whatever the host's locale, so that matching and the
/// order of matches are the same on every machine.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    const auto folded = [](const std::string& s) {
        std::string f(s);
        std::transform(f.begin(), f.end(), f.begin(), lower);
        return f;
    };
    const std::string fa = folded(a), fb = folded(b);
    return fa != fb ? fa < fb : a < b;
}

std::vector<std::string> listDirectory(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

std::string join(const std::string& directory, const std::string& name)
{
    if (directory.empty())
        return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

/// The entry of `directory` that `component` names: exact first, otherwise the
/// case-blind match that sorts first byte-wise. Empty when there is none.
std::string matchComponent(const std::string& directory, std::string_view component)
{
    std::string best;
    for (const std::string& name : listDirectory(directory)) {
        if (name == component)
            return name;
        if (HostFileSystem::sameName(name, component) && (best.empty() || name < best))
            best = name;
    }
    return best;
}

uint16_t dosTime(const std::tm& t)
{
    return uint16_t((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

uint16_t dosDate(const std::tm& t)
{
    const int year = std::clamp(t.tm_year + 1900 - 1980, 0, 127);
    return uint16_t((year << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

} // namespace

HostFileSystem::HostFileSystem(std::string currentDirectory, std::string driveRoot)
    : currentDirectory_(std::move(currentDirectory)), driveRoot_(std::move(driveRoot))
{
}

std::string HostFileSystem::resolve(std::string_view dosPath) const
{
    // There is one drive, whatever its letter: "C:\X" and "\X" start at the
    // drive's root, "C:X" (no separator) in the current directory, as on DOS.
    if (dosPath.size() >= 2 && dosPath[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(dosPath[0])))
        dosPath.remove_prefix(2);
    std::string host;
    if (!dosPath.empty() && isSeparator(dosPath[0]))
        host = driveRoot_.empty() ? "/" : driveRoot_;
    else
        host = currentDirectory_ == "." ? "" : currentDirectory_;

    bool resolving = true;
    size_t at = 0;
    while (at <= dosPath.size()) {
        size_t end = at;
        while (end < dosPath.size() && !isSeparator(dosPath[end]))
            ++end;
        const std::string_view component = dosPath.substr(at, end - at);
        if (!component.empty()) {
            std::string name(component);
            if (resolving && component != "." && component != "..") {
                const std::string found = matchComponent(host, component);
                if (found.empty())
                    resolving = false;
                else
                    name = found;
            }
            host = join(host, name);
        }
        if (end == dosPath.size())
            break;
        at = end + 1;
    }
    return host.empty() ? "." : host;
}

bool HostFileSystem::sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

bool HostFileSystem::matchesWildcard(std::string_view pattern, std::string_view name)
{
    // A closing ".*" also matches the end of a name without an extension, so
    // that "*.*" matches every name and "A?.*" matches "AB" as well as "AB.TGA".
    // A closing "." likewise matches the end of a name without an extension,
    // so "*." picks the names that have none, as on DOS.
    if (name.find('.') == std::string_view::npos) {
        if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
            pattern.remove_suffix(2);
        else if (!pattern.empty() && pattern.back() == '.')
            pattern.remove_suffix(1);
    }
    // Iterative glob match with backtracking on the last star.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<FindData> HostFileSystem::search(std::string_view fileSpec, uint8_t attributes) const
{
    (void)attributes; // only ordinary files are ever asked for
    std::vector<FindData> found;
    size_t cut = fileSpec.find_last_of("\\/");
    if (cut == std::string_view::npos && fileSpec.size() >= 2 && fileSpec[1] == ':')
        cut = 1;
    const std::string_view directoryPart =
        cut == std::string_view::npos ? std::string_view() : fileSpec.substr(0, cut + 1);
    const std::string_view pattern =
        cut == std::string_view::npos ? fileSpec : fileSpec.substr(cut + 1);
    if (pattern.empty())
        return found;
    const std::string directory = directoryPart.empty() ? resolve(".") : resolve(directoryPart);

    for (const std::string& name : listDirectory(directory)) {
        if (name[0] == '.' || sameName(name, "DESCRIPT.ION"))
            continue;
        // A name holding a drive colon or a backslash cannot be spelled in a
        // DOS path, so no path the program builds could open it.
        if (name.find_first_of(":\\") != std::string::npos)
            continue;
        if (!matchesWildcard(pattern, name))
            continue;
        struct stat info;
        if (stat(join(directory, name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        std::tm local{};
        localtime_r(&info.st_mtime, &local);
        FindData entry;
        entry.name = name;
        entry.size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(info.st_size);
        entry.time = dosTime(local);
        entry.date = dosDate(local);
        entry.attributes = 0x20; // archive
        found.push_back(std::move(entry));
    }
    std::sort(found.begin(), found.end(), [](const FindData& a, const FindData& b) {
        return lessIgnoringCase(a.name, b.name);
    });
    return found;
}

} // namespace pc
