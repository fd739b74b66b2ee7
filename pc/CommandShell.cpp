// pc/CommandShell.cpp
// The machine's command processor: starts the COMSPEC program with "/C" and
// the command line, or carries out DESCRIBE itself on DESCRIPT.ION files.
#include "pc/CommandShell.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace pc {

namespace {

// A description file holds one line per described file: its bare name (in
// double quotes when it is not a plain 8.3 name), a blank, the description,
// and CR LF. A description ends at CR, LF, Ctrl-D or Ctrl-Z; from a Ctrl-D on,
// other programs keep data of their own that is carried along unchanged.
constexpr char DescriptionFileName[] = "DESCRIPT.ION";
constexpr size_t LongestDescription = 511;
constexpr char CtrlD = '\x04';
constexpr char CtrlZ = '\x1A';
/// The hidden and archive attributes, as DOS emulators and file servers
/// record them in an extended attribute.
constexpr char DosAttributeName[] = "user.DOSATTRIB";
constexpr char HiddenArchive[] = "0x22";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

/// Splits off the next word of a command line: a run of non-blanks, or a
/// double-quoted run (quotes removed). Returns false at the end of the line.
bool nextWord(std::string_view& line, std::string& word)
{
    while (!line.empty() && isBlank(line.front()))
        line.remove_prefix(1);
    if (line.empty())
        return false;
    word.clear();
    if (line.front() == '"') {
        const size_t close = line.find('"', 1);
        word.assign(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
        line.remove_prefix(close == std::string_view::npos ? line.size() : close + 1);
        return true;
    }
    size_t end = 0;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    word.assign(line.substr(0, end));
    line.remove_prefix(end);
    return true;
}

/// True for a name that DOS could hold as it is: base of at most 8 and
/// extension of at most 3 characters, one dot at most, no separators.
bool isPlainShortName(std::string_view name)
{
    if (name.find_first_of(" ,\t|=<>") != std::string_view::npos)
        return false;
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        return name.size() <= 8;
    if (name.find('.', dot + 1) != std::string_view::npos)
        return false;
    return dot <= 8 && name.size() - dot - 1 <= 3;
}

/// One line of a description file: its bytes including the line end.
struct DescriptionLine {
    std::string bytes;
    std::string name; ///< the described name, quotes removed
    size_t textStart = 0;
    size_t textEnd = 0; ///< where the line end begins
};

std::vector<DescriptionLine> splitLines(const std::string& content)
{
    std::vector<DescriptionLine> lines;
    size_t at = 0;
    while (at < content.size()) {
        size_t end = content.find_first_of("\r\n", at);
        size_t next = end;
        if (end == std::string::npos) {
            end = next = content.size();
        } else {
            next = end + 1;
            if (content[end] == '\r' && next < content.size() && content[next] == '\n')
                ++next;
        }
        DescriptionLine line;
        line.bytes = content.substr(at, next - at);
        line.textEnd = end - at;
        std::string_view rest(line.bytes.data(), line.textEnd);
        if (!rest.empty() && rest.front() == '"') {
            const size_t close = rest.find('"', 1);
            line.name = std::string(rest.substr(1, close == rest.npos ? rest.npos : close - 1));
            line.textStart = close == rest.npos ? rest.size() : close + 1;
        } else {
            size_t nameEnd = 0;
            while (nameEnd < rest.size() && !isBlank(rest[nameEnd]))
                ++nameEnd;
            line.name = std::string(rest.substr(0, nameEnd));
            line.textStart = nameEnd;
        }
        lines.push_back(std::move(line));
        at = next;
    }
    return lines;
}

bool readWhole(const std::string& path, std::string& content)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

/// The description file of a directory: an existing one of any case, else
/// the upper-case name.
std::string descriptionFileIn(const std::string& directory)
{
    std::string found;
    if (DIR* dir = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name == DescriptionFileName) {
                found = name;
                break;
            }
            if (found.empty() && HostFileSystem::sameName(name, DescriptionFileName))
                found = name;
        }
        closedir(dir);
    }
    return directory + "/" + (found.empty() ? std::string(DescriptionFileName) : found);
}

/// Writes the whole content beside `target` and renames it over it, so that
/// the old file stays whole until the new one is complete.
bool replaceFile(const std::string& target, const std::string& content, mode_t mode)
{
    const size_t slash = target.rfind('/');
    std::string temporary = target.substr(0, slash + 1) + ".DESCRIPT.XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    bool ok = true;
    size_t written = 0;
    while (ok && written < content.size()) {
        const ssize_t n = write(descriptor, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += size_t(n);
    }
    ok = ok && fchmod(descriptor, mode) == 0;
    // Best effort: file systems without user attributes keep the file visible.
    (void)fsetxattr(descriptor, DosAttributeName, HiddenArchive, sizeof HiddenArchive - 1, 0);
    ok = close(descriptor) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        (void)unlink(temporary.c_str());
    return ok;
}

/// The permissions of a newly created file under the process's umask.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool isExecutableFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

/// The host program a COMSPEC value names: the path itself when it holds a
/// directory part, otherwise the first match along PATH; empty when it names
/// no executable file.
std::string programNamedBy(const std::string& comspec)
{
    if (comspec.empty())
        return {};
    if (comspec.find('/') != std::string::npos)
        return isExecutableFile(comspec) ? comspec : std::string();
    const char* path = std::getenv("PATH");
    std::string_view directories = path ? path : "";
    while (true) {
        const size_t colon = directories.find(':');
        std::string directory(directories.substr(0, colon));
        const std::string candidate = (directory.empty() ? "." : directory) + "/" + comspec;
        if (isExecutableFile(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        directories.remove_prefix(colon + 1);
    }
}

} // namespace

CommandShell::CommandShell(const HostFileSystem& files, std::string comspec)
    : files_(files), comspec_(programNamedBy(comspec))
{
}

int CommandShell::run(std::string_view commandLine)
{
    // A COMSPEC that names no program here (a DOS path, a missing file)
    // leaves the commands to the built-in processor.
    if (!comspec_.empty())
        return runProgram(commandLine);

    std::string_view rest = commandLine;
    std::string command;
    if (!nextWord(rest, command) || !HostFileSystem::sameName(command, "DESCRIBE"))
        return 0;
    std::string file;
    if (!nextWord(rest, file))
        return 1;
    while (!rest.empty() && isBlank(rest.front()))
        rest.remove_prefix(1);
    std::string text;
    if (!rest.empty() && rest.front() == '"') {
        const size_t close = rest.find('"', 1);
        text.assign(rest.substr(1, close == rest.npos ? rest.npos : close - 1));
    } else {
        text.assign(rest);
    }
    return describe(file, text) ? 0 : 1;
}

int CommandShell::runProgram(std::string_view commandLine)
{
    std::string line(commandLine);
    char slashC[] = "/C";
    char* arguments[] = {comspec_.data(), slashC, line.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, comspec_.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool CommandShell::describe(const std::string& dosPath, std::string text)
{
    const std::string hostPath = files_.resolve(dosPath);
    struct stat info;
    if (stat(hostPath.c_str(), &info) != 0)
        return false;
    const size_t slash = hostPath.rfind('/');
    const std::string directory = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : hostPath.substr(0, slash);
    const std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);

    const size_t end = text.find_first_of(std::string_view("\r\n\x04\x1A", 4));
    if (end != std::string::npos)
        text.resize(end);
    if (text.size() > LongestDescription)
        text.resize(LongestDescription);

    const std::string target = descriptionFileIn(directory);
    std::string content;
    struct stat old;
    const bool existed = stat(target.c_str(), &old) == 0;
    if (existed && !readWhole(target, content))
        return false;
    // A Ctrl-Z ends the file's text.
    if (const size_t eof = content.find(CtrlZ); eof != std::string::npos)
        content.resize(eof);

    std::string kept;
    std::string carried; // the old description's data from its Ctrl-D on
    for (const DescriptionLine& line : splitLines(content)) {
        if (HostFileSystem::sameName(line.name, name)) {
            const std::string_view body(line.bytes.data(), line.textEnd);
            if (const size_t mark = body.find(CtrlD, line.textStart); mark != body.npos)
                carried = body.substr(mark);
            continue;
        }
        kept += line.bytes;
        if (line.textEnd == line.bytes.size())
            kept += "\r\n"; // the old last line had no line end
    }
    if (!text.empty()) {
        kept += isPlainShortName(name) ? name : "\"" + name + "\"";
        kept += ' ';
        kept += text;
        kept += carried;
        kept += "\r\n";
    }

    if (kept.empty()) {
        if (existed && unlink(target.c_str()) != 0)
            return false;
        return true;
    }
    return replaceFile(target, kept, existed ? (old.st_mode & 07777) : newFileMode());
}

} // namespace pc
