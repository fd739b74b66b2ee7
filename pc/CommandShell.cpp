// pc/CommandShell.cpp
// The machine's command processor: starts the COMSPEC program with "/C" and
// the command line, or carries out DESCRIBE itself on DESCRIPT.ION files.
#include "pc/CommandShell.h"

#include "base/Path.h"
#include "pc/DosNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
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
constexpr size_t LongestDescription = 511;

// NOTE: descriptions are recorded in batches, so that describing n files
// reads and writes bytes in proportion to n, not to n squared. A batch is
// written when a DESCRIBE names a file of another directory than the batch's,
// when it holds as many descriptions as the description file had lines when
// last written (and at least SmallestBatch), at finish() and when the shell
// is destroyed. The file on disk is always whole, and holds every description
// of the batches written before.
constexpr size_t SmallestBatch = 64;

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

/// True when the directory holds a file spelled exactly `name`.
bool holdsExactly(DosDirectory& dos, const std::string& directory, std::string_view name)
{
    DosSearch search;
    const std::string spec = directory + std::string(name);
    for (bool found = dos.findFirst(spec, 0, search); found; found = dos.findNext(search))
        if (search.found.name == name)
            return true;
    return false;
}

/// What the host said of a failed call, in parentheses; nothing when it
/// said nothing.
std::string becauseOf(int error)
{
    return error != 0 ? std::string(" (") + std::strerror(error) + ")" : std::string();
}

/// Writes the whole content beside `target` and puts it in its place, so
/// that the old file stays whole until the new one is complete. An existing
/// file's permissions, owner and group are kept, and a link to it stays.
/// On failure `error` holds what the host said of the step that failed.
bool replaceFile(DosDirectory& dos, const std::string& target, const std::string& content,
                 int& error)
{
    std::string temporary;
    errno = 0;
    DosFileHandle file = dos.createReplacement(target, temporary);
    error = errno;
    if (!file)
        return false;
    errno = 0;
    bool ok = file->write(content.data(), content.size());
    ok = file->close() && ok;
    file.reset();
    // Best effort: file systems without user attributes keep the file visible.
    (void)dos.setAttributes(temporary, AttributeHidden | AttributeArchive);
    ok = ok && dos.replace(temporary, target);
    error = errno;
    if (!ok)
        (void)dos.remove(temporary);
    return ok;
}

/// Lines of a description file, however they end.
size_t lineCount(std::string_view content)
{
    size_t lines = 0;
    for (size_t at = 0; at < content.size(); ++at) {
        if (content[at] == '\n' ||
            (content[at] == '\r' && (at + 1 == content.size() || content[at + 1] != '\n')))
            ++lines;
    }
    return lines;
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

} // namespace

CommandShell::CommandShell(DosDirectory& files, const std::string& comspec)
    : files_(files), comspec_(programNamedBy(comspec))
{
}

CommandShell::~CommandShell()
{
    // A run that ends before finish() (a fatal error) still records what it
    // has described. Memory that runs out meanwhile leaves the description
    // file as the last batch left it.
    try {
        (void)recordBatch();
    } catch (const std::bad_alloc&) {
    }
}

bool CommandShell::finish()
{
    (void)recordBatch();
    const bool ok = !failed_;
    failed_ = false;
    return ok;
}

void CommandShell::refuse(const std::string& name, const std::string& why)
{
    failed_ = true;
    say("DESCRIBE: " + why + ": no description recorded for " + name + "\n");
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
    if (!nextWord(rest, command) || !sameDosName(command, "DESCRIBE"))
        return 0;
    std::string file;
    if (!nextWord(rest, file)) {
        failed_ = true;
        say("DESCRIBE: no file named: no description recorded\n");
        return 1;
    }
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
    const std::string directory(directoryOf(dosPath));
    // The name as the directory spells it: the one spelled as given first,
    // among names that differ only in case.
    std::string name = dosPath.substr(directory.size());
    FileStatus described;
    if (!files_.fileStatus(dosPath, described)) {
        refuse(name, dosPath + " does not exist");
        return false;
    }
    DosSearch search;
    if (files_.findFirst(dosPath, 0, search))
        name = search.found.name;
    // A line end in the name would make a line of its own, for another file.
    if (name.find_first_of(std::string_view("\r\n\x1A", 3)) != std::string::npos) {
        refuse(name, "the name holds a line end");
        return false;
    }

    const size_t end = text.find_first_of(std::string_view("\r\n\x04\x1A", 4));
    if (end != std::string::npos)
        text.resize(end);
    if (text.size() > LongestDescription)
        text.resize(LongestDescription);

    if (directory != batchDirectory_) {
        (void)recordBatch();
        batchDirectory_ = directory;
        linesWritten_ = 0;
    }
    batch_.push_back({std::move(name), std::move(text)});
    if (batch_.size() >= std::max(SmallestBatch, linesWritten_))
        (void)recordBatch();
    return true;
}

bool CommandShell::recordBatch()
{
    if (batch_.empty())
        return true;
    std::vector<DescriptionChange> batch;
    batch.swap(batch_);
    const std::string target = batchDirectory_ + DescriptionFileName;
    const auto refuseAll = [&](const std::string& why) {
        const std::string reason = target + " " + why;
        for (const DescriptionChange& change : batch)
            refuse(change.name, reason);
        return false;
    };

    // Held from the read to the rename, so that runs describing files of one
    // directory at the same time each keep the others' descriptions.
    const DosLockHandle lock = files_.lockExclusive(target);
    if (!lock)
        return refuseAll("cannot be locked");
    FileStatus old;
    const bool existed = files_.fileStatus(target, old);
    if (existed && !old.regular)
        return refuseAll("is not a regular file");
    // Read-only by its attribute or by its permission bits, for every user.
    if (existed && ((old.attributes & AttributeReadOnly) || (old.mode & 0222) == 0))
        return refuseAll("is read-only");
    const std::string largest = std::to_string(LargestDescriptionFile >> 20) + " MiB";
    std::string content;
    errno = 0;
    switch (existed ? readDescriptionFile(files_, target, content) : DescriptionFileRead::Missing) {
    case DescriptionFileRead::Missing:
    case DescriptionFileRead::Whole:
        break;
    case DescriptionFileRead::Cut:
        return refuseAll("is larger than " + largest);
    case DescriptionFileRead::NotRegular:
        return refuseAll("is not a regular file");
    case DescriptionFileRead::Failed:
        return refuseAll("cannot be read" + becauseOf(errno));
    }

    const std::string kept = recordDescriptions(content, batch, [&](std::string_view name) {
        return holdsExactly(files_, batchDirectory_, name);
    });
    if (kept.size() > LargestDescriptionFile)
        return refuseAll("would grow larger than " + largest);
    if (kept.empty()) {
        errno = 0;
        if (existed && !files_.remove(target))
            return refuseAll("cannot be removed" + becauseOf(errno));
        linesWritten_ = 0;
        return true;
    }
    int error = 0;
    if (!replaceFile(files_, target, kept, error))
        return refuseAll("cannot be written" + becauseOf(error));
    linesWritten_ = lineCount(kept);
    return true;
}

} // namespace pc
