// pc/CommandShell.cpp
// The machine's command processor: starts the COMSPEC program with "/C" and
// the command line, or carries out DESCRIBE itself on DESCRIPT.ION files.
#include "pc/CommandShell.h"

#include "base/Path.h"
#include "pc/Descriptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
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
constexpr char CtrlD = DescriptionCtrlD;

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

bool readWhole(DosDirectory& dos, const std::string& dosPath, std::string& content)
{
    const DosFileHandle file = dos.openFile(dosPath, OpenMode::Read);
    if (!file)
        return false;
    char buffer[4096];
    size_t got;
    while ((got = file->read(buffer, sizeof buffer)) > 0)
        content.append(buffer, got);
    return !file->failed();
}

/// True when the directory holds a file spelled exactly `name`.
bool holdsExactly(DosDirectory& dos, const std::string& directory, const std::string& name)
{
    DosSearch search;
    for (bool found = dos.findFirst(directory + name, 0, search); found;
         found = dos.findNext(search))
        if (search.found.name == name)
            return true;
    return false;
}

/// Writes the whole content beside `target` and puts it in its place, so
/// that the old file stays whole until the new one is complete. An existing
/// file's permissions, owner and group are kept, and a link to it stays.
bool replaceFile(DosDirectory& dos, const std::string& target, const std::string& content)
{
    std::string temporary;
    DosFileHandle file = dos.createReplacement(target, temporary);
    if (!file)
        return false;
    bool ok = file->write(content.data(), content.size());
    ok = file->close() && ok;
    file.reset();
    // Best effort: file systems without user attributes keep the file visible.
    (void)dos.setAttributes(temporary, AttributeHidden | AttributeArchive);
    ok = ok && dos.replace(temporary, target);
    if (!ok)
        (void)dos.remove(temporary);
    return ok;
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
        std::string candidate = (directory.empty() ? "." : directory) + "/" + comspec;
        if (isExecutableFile(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        directories.remove_prefix(colon + 1);
    }
}

/// The contents of a description file once `name`'s line holds `text`
/// (or is gone, for an empty text). Other lines are kept byte for byte.
std::string rewrittenDescriptions(DosDirectory& files, const std::string& directory,
                                  const std::string& name, const std::string& text,
                                  const std::string& content)
{
    // The file's line is the one naming it exactly, else one naming it
    // without regard to case that names no other file exactly: names that
    // differ only in case keep descriptions of their own.
    const std::vector<DescriptionLine> lines = parseDescriptions(content);
    const bool exactLine = std::any_of(
        lines.begin(), lines.end(), [&](const DescriptionLine& line) { return line.name == name; });
    const auto isOwnLine = [&](const DescriptionLine& line) {
        if (line.name == name)
            return true;
        return !exactLine && HostFileSystem::sameName(line.name, name) &&
               !holdsExactly(files, directory, line.name);
    };
    std::string kept;
    std::string carried; // the old description's data from its Ctrl-D on
    for (const DescriptionLine& line : lines) {
        if (isOwnLine(line)) {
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

    return kept;
}

} // namespace

CommandShell::CommandShell(DosDirectory& files, const std::string& comspec)
    : files_(files), comspec_(programNamedBy(comspec))
{
}

void CommandShell::say(const std::string& message)
{
    if (messages_) {
        messages_(message);
        return;
    }
    // Like a program COMSPEC names, straight to the process's own output for
    // errors, past the program's screens.
    for (size_t done = 0; done < message.size();) {
        const ssize_t put = ::write(STDERR_FILENO, message.data() + done, message.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += size_t(put);
    }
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
    FileStatus described;
    if (!files_.fileStatus(dosPath, described))
        return false;
    const std::string directory(directoryOf(dosPath));
    // The name as the directory spells it: the one spelled as given first,
    // among names that differ only in case.
    std::string name = dosPath.substr(directory.size());
    DosSearch search;
    if (files_.findFirst(dosPath, 0, search))
        name = search.found.name;

    const size_t end = text.find_first_of(std::string_view("\r\n\x04\x1A", 4));
    if (end != std::string::npos)
        text.resize(end);
    if (text.size() > LongestDescription)
        text.resize(LongestDescription);

    const std::string target = directory + DescriptionFileName;
    // Held from the read to the rename, so that runs describing files of one
    // directory at the same time each keep the others' descriptions.
    const DosLockHandle lock = files_.lockExclusive(target);
    if (!lock)
        return false;
    std::string content;
    FileStatus old;
    const bool existed = files_.fileStatus(target, old);
    // Read-only by its attribute or by its permission bits, for every user.
    if (existed && ((old.attributes & AttributeReadOnly) || (old.mode & 0222) == 0)) {
        say("DESCRIBE: " + target + " is read-only: no description recorded for " + name + "\n");
        return false;
    }
    if (existed && !readWhole(files_, target, content))
        return false;

    const std::string kept = rewrittenDescriptions(files_, directory, name, text, content);
    if (kept.empty())
        return !existed || files_.remove(target);
    return replaceFile(files_, target, kept);
}

} // namespace pc
