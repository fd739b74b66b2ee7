// pc/HostFileSystem.cpp
// Case-blind DOS paths, wildcard search and file access over the host file
// system, answered from one index per directory.
#include "pc/HostFileSystem.h"

#include "base/Path.h"
#include "pc/DosNames.h"
#include "pc/TemporaryFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace pc {

namespace {

/// Holds back the signals that end a run while it lives, so that a file is
/// never made without being on the list that their handler clears.
class EndingSignalsHeld {
public:
    EndingSignalsHeld()
    {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            sigaddset(&ending, signal);
        pthread_sigmask(SIG_BLOCK, &ending, &previous_);
    }
    ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

/// Paths up to this length are handed to the host as they are; longer ones
/// go through descriptors of their directories, in steps of at most this.
constexpr size_t LongestPlainPath = 3072;
/// Bytes a file handle reads or writes at once.
constexpr size_t FileBlock = 64 * 1024;
/// The hidden and archive attributes, as DOS emulators and file servers
/// record them in an extended attribute.
constexpr char DosAttributeName[] = "user.DOSATTRIB";

std::string join(const std::string& directory, const std::string& name)
{
    if (directory.empty() || directory == ".")
        return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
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

void describe(const struct stat& info, FileStatus& status)
{
    std::tm local{};
    localtime_r(&info.st_mtime, &local);
    status.size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(info.st_size);
    status.time = dosTime(local);
    status.date = dosDate(local);
    status.mode = uint32_t(info.st_mode & 07777);
    status.regular = S_ISREG(info.st_mode);
    status.attributes = S_ISDIR(info.st_mode) ? AttributeDirectory : AttributeArchive;
}

/// A host path made usable whatever its length: a short path is used as it
/// is, a long one as a name inside a descriptor of its directory, reached in
/// steps short enough for the host.
class HostPlace {
public:
    explicit HostPlace(const std::string& path)
    {
        if (path.size() <= LongestPlainPath) {
            name_ = path.empty() ? "." : path;
            return;
        }
        const size_t slash = path.find_last_of('/');
        name_ = path.substr(slash + 1);
        std::string_view rest = std::string_view(path).substr(0, slash);
        if (path[0] == '/') {
            descriptor_ = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            rest.remove_prefix(1);
        }
        while (!rest.empty()) {
            size_t step = rest.size();
            if (step > LongestPlainPath) {
                step = rest.find_last_of('/', LongestPlainPath);
                if (step == std::string_view::npos || step == 0) {
                    fail(ENAMETOOLONG);
                    return;
                }
            }
            const std::string part(rest.substr(0, step));
            const int next = ::openat(dir(), part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (next < 0) {
                fail(errno);
                return;
            }
            if (descriptor_ >= 0)
                ::close(descriptor_);
            descriptor_ = next;
            rest.remove_prefix(std::min(rest.size(), step + 1));
        }
    }
    ~HostPlace()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    HostPlace(const HostPlace&) = delete;
    HostPlace& operator=(const HostPlace&) = delete;

    /// False when the directory could not be reached (errno is set).
    bool usable() const
    {
        if (failed_)
            errno = error_;
        return !failed_;
    }
    int dir() const { return descriptor_ >= 0 ? descriptor_ : AT_FDCWD; }
    const char* name() const { return name_.c_str(); }

private:
    void fail(int error)
    {
        failed_ = true;
        error_ = error;
    }

    int descriptor_ = -1;
    std::string name_;
    bool failed_ = false;
    int error_ = 0;
};

bool statPath(const std::string& path, struct stat& info, bool follow = true)
{
    const HostPlace place(path);
    return place.usable() &&
           ::fstatat(place.dir(), place.name(), &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

bool resourceFailure(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

/// An open host file with a buffer of its own: reads and writes go to the
/// host in large blocks at explicit positions, so that moving the handle
/// costs nothing and keeps what is buffered.
class HostFile final : public DosFile {
public:
    HostFile(int descriptor, bool writing)
        : descriptor_(descriptor), writing_(writing), buffer_(new uint8_t[FileBlock])
    {
    }
    ~HostFile() override { (void)close(); }

    size_t read(void* into, size_t count) override
    {
        if (descriptor_ < 0 || writing_) {
            failed_ = true;
            return 0;
        }
        auto* out = static_cast<uint8_t*>(into);
        size_t done = 0;
        while (done < count) {
            if (position_ >= bufferStart_ && position_ < bufferStart_ + int64_t(bufferLength_)) {
                const size_t at = size_t(position_ - bufferStart_);
                const size_t take = std::min(count - done, bufferLength_ - at);
                std::memcpy(out + done, buffer_.get() + at, take);
                done += take;
                position_ += int64_t(take);
                continue;
            }
            // Large reads go straight into the caller's memory.
            const bool direct = count - done >= FileBlock;
            uint8_t* target = direct ? out + done : buffer_.get();
            const size_t want = direct ? count - done : FileBlock;
            const ssize_t got = readAt(target, want, position_);
            if (got < 0) {
                failed_ = true;
                break;
            }
            if (got == 0) {
                atEnd_ = true;
                break;
            }
            if (direct) {
                done += size_t(got);
                position_ += got;
            } else {
                bufferStart_ = position_;
                bufferLength_ = size_t(got);
            }
        }
        return done;
    }

    bool write(const void* from, size_t count) override
    {
        if (descriptor_ < 0 || !writing_) {
            failed_ = true;
            return false;
        }
        // Buffered bytes are always those just before the handle's position.
        if (bufferLength_ > 0 && bufferStart_ + int64_t(bufferLength_) != position_ && !flush())
            return false;
        const auto* in = static_cast<const uint8_t*>(from);
        if (bufferLength_ == 0)
            bufferStart_ = position_;
        if (bufferLength_ + count > FileBlock) {
            if (!flush())
                return false;
            if (count >= FileBlock) {
                if (!writeAt(in, count, position_))
                    return false;
                position_ += int64_t(count);
                return true;
            }
            bufferStart_ = position_;
        }
        std::memcpy(buffer_.get() + bufferLength_, in, count);
        bufferLength_ += count;
        position_ += int64_t(count);
        return true;
    }

    bool seek(int64_t position) override
    {
        if (position < 0 || descriptor_ < 0)
            return false;
        position_ = position;
        atEnd_ = false;
        return true;
    }

    int64_t tell() const override { return position_; }

    int64_t size() override
    {
        struct stat info;
        int64_t size = descriptor_ >= 0 && ::fstat(descriptor_, &info) == 0 ? info.st_size : 0;
        if (writing_ && bufferLength_ > 0)
            size = std::max(size, bufferStart_ + int64_t(bufferLength_));
        return size;
    }

    bool atEnd() const override { return atEnd_; }
    bool failed() const override { return failed_; }

    bool flush() override
    {
        if (!writing_ || bufferLength_ == 0)
            return !failed_;
        const bool ok = writeAt(buffer_.get(), bufferLength_, bufferStart_);
        bufferLength_ = 0;
        return ok;
    }

    bool close() override
    {
        if (descriptor_ < 0)
            return false;
        bool ok = flush();
        ok = ::close(descriptor_) == 0 && ok;
        descriptor_ = -1;
        return ok;
    }

private:
    /// One transfer at a position, or as a stream on a device that has no
    /// positions; retried when a signal interrupts it.
    template <class Positional, class Streamed>
    ssize_t transfer(Positional positional, Streamed streamed)
    {
        for (;;) {
            ssize_t done = seekable_ ? positional() : -1;
            if (!seekable_ || (done < 0 && errno == ESPIPE)) {
                seekable_ = false;
                done = streamed();
            }
            if (done < 0 && errno == EINTR)
                continue;
            return done;
        }
    }

    ssize_t readAt(uint8_t* into, size_t count, int64_t position)
    {
        return transfer([&] { return ::pread(descriptor_, into, count, position); },
                        [&] { return ::read(descriptor_, into, count); });
    }

    bool writeAt(const uint8_t* from, size_t count, int64_t position)
    {
        while (count > 0) {
            const ssize_t put =
                transfer([&] { return ::pwrite(descriptor_, from, count, position); },
                         [&] { return ::write(descriptor_, from, count); });
            if (put <= 0) {
                failed_ = true;
                return false;
            }
            from += put;
            count -= size_t(put);
            position += put;
        }
        return true;
    }

    int descriptor_;
    bool writing_;
    bool seekable_ = true;
    std::unique_ptr<uint8_t[]> buffer_;
    int64_t bufferStart_ = 0;
    size_t bufferLength_ = 0; ///< bytes read ahead, or written and not yet handed on
    int64_t position_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
};

/// Opens a host file without blocking and keeps it only when it is a regular
/// file or a device: opening a FIFO would wait for a writer, and a directory
/// is no file to DOS.
DosFileHandle openHost(const std::string& path, int flags, mode_t mode, bool writing)
{
    const HostPlace place(path);
    if (!place.usable())
        return nullptr;
    const int fd = ::openat(place.dir(), place.name(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISCHR(info.st_mode))) {
        ::close(fd);
        errno = EISDIR;
        return nullptr;
    }
    if (!S_ISREG(info.st_mode))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<HostFile>(fd, writing);
}

EntryKind kindOf(unsigned char type)
{
    switch (type) {
    case DT_UNKNOWN:
        return EntryKind::Unknown;
    case DT_REG:
        return EntryKind::Regular;
    case DT_LNK:
        return EntryKind::Link;
    case DT_DIR:
        return EntryKind::Directory;
    default:
        return EntryKind::Other;
    }
}

bool isPlainAscii(std::string_view name)
{
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '?' || static_cast<unsigned char>(c) >= 0x80; });
}

} // namespace

/// One host directory as read, and what it was when read.
struct HostFileSystem::Index : DosNameIndex {
    struct timespec modified {};
    dev_t device = 0;
    ino_t inode = 0;
};

std::string HostFileSystem::Resolved::path() const
{
    if (name.empty())
        return directory.empty() ? "." : directory;
    const std::string whole = join(directory, name);
    return whole.empty() ? "." : whole;
}

HostFileSystem::HostFileSystem(std::string currentDirectory, std::string driveRoot)
    : currentDirectory_(std::move(currentDirectory)), driveRoot_(std::move(driveRoot))
{
}

HostFileSystem::~HostFileSystem()
{
    for (const auto& [path, slot] : temporarySlots_)
        temporaries::drop(slot);
}

std::string HostFileSystem::dosSpelling(std::string_view hostName)
{
    return pc::dosSpelling(hostName);
}

HostFileSystem::Index* HostFileSystem::indexOf(const std::string& directory) const
{
    const std::string key = directory.empty() ? "." : directory;
    struct stat info;
    if (!statPath(key, info))
        return nullptr;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return nullptr;
    }
    std::unique_ptr<Index>& slot = indexes_[key];
    if (slot && slot->device == info.st_dev && slot->inode == info.st_ino &&
        slot->modified.tv_sec == info.st_mtim.tv_sec &&
        slot->modified.tv_nsec == info.st_mtim.tv_nsec)
        return slot.get();

    auto index = std::make_unique<Index>();
    index->modified = info.st_mtim;
    index->device = info.st_dev;
    index->inode = info.st_ino;
    const HostPlace place(key);
    const int fd = place.usable()
                       ? ::openat(place.dir(), place.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                       : -1;
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        slot.reset();
        errno = error;
        return nullptr;
    }
    ++listings_;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            index->add(std::string(name), kindOf(entry->d_type));
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        slot.reset();
        errno = error;
        return nullptr;
    }
    slot = std::move(index);
    return slot.get();
}

void HostFileSystem::forget(const std::string& directory) const
{
    indexes_.erase(directory.empty() ? "." : directory);
}

void HostFileSystem::noteAdded(const std::string& directory, const std::string& name) const
{
    const auto found = indexes_.find(directory.empty() ? "." : directory);
    if (found == indexes_.end() || !found->second)
        return;
    struct stat info;
    if (!statPath(found->first, info)) {
        indexes_.erase(found);
        return;
    }
    found->second->add(name, EntryKind::Unknown);
    found->second->modified = info.st_mtim;
}

void HostFileSystem::noteRemoved(const std::string& directory, const std::string& name) const
{
    const auto found = indexes_.find(directory.empty() ? "." : directory);
    if (found == indexes_.end() || !found->second)
        return;
    struct stat info;
    if (!statPath(found->first, info)) {
        indexes_.erase(found);
        return;
    }
    found->second->erase(name);
    found->second->modified = info.st_mtim;
}

HostFileSystem::Resolved HostFileSystem::resolveParts(std::string_view dosPath) const
{
    const DosPathParts parts = splitDosPath(dosPath);
    const std::vector<std::string_view>& components = parts.components;
    std::string host;
    if (parts.fromRoot)
        host = driveRoot_.empty() ? "/" : driveRoot_;
    else
        host = currentDirectory_ == "." ? "" : currentDirectory_;

    Resolved resolved;
    bool resolving = true;
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string_view component = components[i];
        const bool last = i + 1 == components.size();
        std::string name(component);
        bool found = false;
        if (resolving && component != "..") {
            const Index* index = indexOf(host);
            const Index::Name* match = index ? index->lookup(component) : nullptr;
            if (match) {
                name = match->stored;
                found = true;
            } else {
                resolving = false;
                // A new name made from a sibling's (the destination of a
                // picture) takes the host spelling of the sibling's base name
                // where DOS spells it differently.
                if (last && index && !isPlainAscii(component))
                    name = index->storedSpellingBeside(component);
            }
        }
        if (last) {
            resolved.directory = host;
            resolved.name = name;
            resolved.indexed = found;
        } else {
            host = join(host, name);
        }
    }
    if (components.empty())
        resolved.directory = host;
    return resolved;
}

std::string HostFileSystem::resolve(std::string_view dosPath) const
{
    return resolveParts(dosPath).path();
}

bool HostFileSystem::sameName(std::string_view a, std::string_view b)
{
    return sameDosName(a, b);
}

bool HostFileSystem::matchesWildcard(std::string_view pattern, std::string_view name)
{
    return matchesDosWildcard(pattern, name);
}

std::vector<FindData> HostFileSystem::search(std::string_view fileSpec, uint8_t attributes,
                                             uint8_t* error) const
{
    (void)attributes; // only ordinary files are ever asked for
    if (error)
        *error = 0;
    std::string_view directoryPart, pattern;
    splitFileSpec(fileSpec, directoryPart, pattern);
    if (pattern.empty())
        return {};
    const std::string directory = directoryPart.empty() ? resolve(".") : resolve(directoryPart);
    const Index* index = indexOf(directory);
    if (!index) {
        if (error && resourceFailure(errno))
            *error = errno == EMFILE || errno == ENFILE ? 4 : 8;
        return {};
    }
    return index->search(pattern, [&](const DosNameIndex::Name& name, FindData& data) {
        struct stat info;
        if (!statPath(join(directory, name.stored), info) || !S_ISREG(info.st_mode))
            return false;
        FileStatus status;
        describe(info, status);
        data.size = status.size;
        data.time = status.time;
        data.date = status.date;
        data.attributes = AttributeArchive;
        return true;
    });
}

bool HostFileSystem::findFirst(std::string_view fileSpec, uint8_t attributes, DosSearch& search)
{
    search.matches = this->search(fileSpec, attributes, &search.error);
    search.next = 0;
    return findNext(search);
}

template <class Attempt>
auto HostFileSystem::withFreshIndex(std::string_view dosPath, Attempt attempt) const
    -> decltype(attempt(std::declval<const Resolved&>()))
{
    const Resolved resolved = resolveParts(dosPath);
    if (auto result = attempt(resolved); result || !(resolved.indexed && errno == ENOENT))
        return result;
    // An indexed name that no longer opens: the directory has changed under
    // the index, which is read again once.
    forget(resolved.directory);
    return attempt(resolveParts(dosPath));
}

DosFileHandle HostFileSystem::openFile(std::string_view dosPath, OpenMode mode)
{
    const bool writing = mode == OpenMode::Write;
    const int flags = writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
    return withFreshIndex(dosPath, [&](const Resolved& resolved) {
        DosFileHandle file = openHost(resolved.path(), flags, 0666, writing);
        if (file && writing && !resolved.indexed)
            noteAdded(resolved.directory, resolved.name);
        return file;
    });
}

DosFileHandle HostFileSystem::createNew(std::string_view dosPath, uint32_t mode)
{
    const Resolved resolved = resolveParts(dosPath);
    if (resolved.indexed || resolved.name.empty())
        return nullptr;
    DosFileHandle file =
        openHost(resolved.path(), O_WRONLY | O_CREAT | O_EXCL, mode_t(mode & 07777), true);
    if (file)
        noteAdded(resolved.directory, resolved.name);
    return file;
}

DosFileHandle HostFileSystem::createTemporary(std::string_view directory, std::string& dosPath)
{
    // Upper case throughout, so that the name survives a program's own
    // upper-casing of paths; the leading dot keeps it out of searches.
    if (processId_ == 0)
        processId_ = unsigned(::getpid());
    const std::string stem = std::string(directory) + ".QVX" + std::to_string(processId_) + "_";
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const std::string candidate = stem + std::to_string(temporaries_++) + ".TMP";
        const EndingSignalsHeld held;
        if (DosFileHandle file = createNew(candidate)) {
            dosPath = candidate;
            // On the list a fatal signal removes, by a descriptor of its
            // directory, so that a path of any length can be removed.
            const Resolved made = resolveParts(candidate);
            const HostPlace place(made.directory);
            const int directoryFd = place.usable() ? ::openat(place.dir(), place.name(),
                                                              O_PATH | O_DIRECTORY | O_CLOEXEC)
                                                   : -1;
            const int slot = temporaries::add(directoryFd, made.name);
            if (slot >= 0)
                temporarySlots_[made.path()] = slot;
            return file;
        }
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

bool HostFileSystem::rename(std::string_view from, std::string_view to)
{
    const Resolved source = resolveParts(from);
    const Resolved target = resolveParts(to);
    if (source.name.empty() || target.name.empty())
        return false;
    const HostPlace sourcePlace(source.path());
    const HostPlace targetPlace(target.path());
    if (!sourcePlace.usable() || !targetPlace.usable() ||
        ::renameat(sourcePlace.dir(), sourcePlace.name(), targetPlace.dir(), targetPlace.name()) !=
            0)
        return false;
    dropTemporary(source.path());
    noteRemoved(source.directory, source.name);
    noteAdded(target.directory, target.name);
    return true;
}

bool HostFileSystem::remove(std::string_view dosPath)
{
    const Resolved resolved = resolveParts(dosPath);
    if (resolved.name.empty())
        return false;
    const HostPlace place(resolved.path());
    if (!place.usable() || ::unlinkat(place.dir(), place.name(), 0) != 0)
        return false;
    dropTemporary(resolved.path());
    noteRemoved(resolved.directory, resolved.name);
    return true;
}

void HostFileSystem::dropTemporary(const std::string& hostPath)
{
    if (const auto found = temporarySlots_.find(hostPath); found != temporarySlots_.end()) {
        temporaries::drop(found->second);
        temporarySlots_.erase(found);
    }
}

bool HostFileSystem::fileStatus(std::string_view dosPath, FileStatus& status)
{
    return withFreshIndex(dosPath, [&](const Resolved& resolved) {
        const std::string path = resolved.path();
        struct stat info;
        if (statPath(path, info)) {
            status = FileStatus();
            describe(info, status);
            // Read-only unless the entry could be opened for writing as it
            // stands: a regular file is asked about, anything else tried
            // (never blocking on a FIFO, truncating nothing).
            const HostPlace place(path);
            if (S_ISREG(info.st_mode)) {
                if (::faccessat(place.dir(), place.name(), W_OK, AT_EACCESS) != 0)
                    status.attributes |= AttributeReadOnly;
            } else if (const int fd =
                           ::openat(place.dir(), place.name(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
                       fd >= 0) {
                ::close(fd);
            } else {
                status.attributes |= AttributeReadOnly;
            }
            return true;
        }
        return false;
    });
}

bool HostFileSystem::setAttributes(std::string_view dosPath, uint8_t attributes)
{
    const HostPlace place(resolve(dosPath));
    if (!place.usable())
        return false;
    const int fd = ::openat(place.dir(), place.name(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    char value[8];
    const int length = std::snprintf(
        value, sizeof value, "0x%x",
        unsigned(attributes & (AttributeHidden | AttributeSystem | AttributeArchive)));
    const bool ok = ::fsetxattr(fd, DosAttributeName, value, size_t(length), 0) == 0;
    ::close(fd);
    return ok;
}

bool HostFileSystem::setMode(std::string_view dosPath, uint32_t mode)
{
    const HostPlace place(resolve(dosPath));
    return place.usable() && ::fchmodat(place.dir(), place.name(), mode_t(mode & 07777), 0) == 0;
}

bool HostFileSystem::sameFile(std::string_view first, std::string_view second)
{
    struct stat a, b;
    return statPath(resolve(first), a) && statPath(resolve(second), b) && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

} // namespace pc

namespace pc {

namespace {

/// Symbolic links followed at most, as the host does.
constexpr int LongestLinkChain = 40;

/// The host path of the file that `path` finally leads to through symbolic
/// links (itself when it is none, or names nothing yet); empty when the
/// chain is too long or a link cannot be read.
std::string linkTarget(std::string path)
{
    for (int hop = 0; hop <= LongestLinkChain; ++hop) {
        struct stat info;
        if (!statPath(path, info, false) || !S_ISLNK(info.st_mode))
            return path;
        const HostPlace place(path);
        std::string target(size_t(info.st_size > 0 ? info.st_size : 256) + 1, '\0');
        const ssize_t length =
            place.usable() ? ::readlinkat(place.dir(), place.name(), target.data(), target.size())
                           : -1;
        if (length <= 0 || size_t(length) >= target.size())
            return {};
        target.resize(size_t(length));
        if (target[0] != '/') {
            const size_t slash = path.find_last_of('/');
            if (slash != std::string::npos)
                target.insert(0, path, 0, slash + 1);
        }
        path = std::move(target);
    }
    return {};
}

/// Copies the whole file `from` into the existing file `to` (links followed).
bool copyInto(const std::string& from, const std::string& to)
{
    const HostPlace source(from);
    const HostPlace target(to);
    if (!source.usable() || !target.usable())
        return false;
    const int in = ::openat(source.dir(), source.name(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::openat(target.dir(), target.name(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = out >= 0;
    std::vector<char> buffer(FileBlock);
    while (ok) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            ok = put > 0;
            done += put > 0 ? put : 0;
        }
    }
    ::close(in);
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    return ok;
}

/// The lock of a description file: an exclusive flock on its directory, so
/// that it holds across the rename that replaces the file itself.
class HostLock final : public DosLock {
public:
    explicit HostLock(int descriptor) : descriptor_(descriptor) {}
    ~HostLock() override { ::close(descriptor_); }
    HostLock(const HostLock&) = delete;
    HostLock& operator=(const HostLock&) = delete;

private:
    int descriptor_;
};

} // namespace

DosFileHandle HostFileSystem::createReplacement(std::string_view dosPath,
                                                std::string& temporaryPath)
{
    DosFileHandle file = createTemporary(directoryOf(dosPath), temporaryPath);
    if (!file)
        return nullptr;
    struct stat old;
    if (!statPath(resolve(dosPath), old) || !S_ISREG(old.st_mode))
        return file;
    const HostPlace place(resolve(temporaryPath));
    if (!place.usable())
        return file;
    // Owner and group where the program may give them; a user who may not
    // give the file away can often still give it the old group. The mode
    // comes last, as a change of owner clears the set-user and set-group bits.
    if (::fchownat(place.dir(), place.name(), old.st_uid, old.st_gid, AT_SYMLINK_NOFOLLOW) != 0)
        (void)::fchownat(place.dir(), place.name(), uid_t(-1), old.st_gid, AT_SYMLINK_NOFOLLOW);
    (void)::fchmodat(place.dir(), place.name(), old.st_mode & 07777, 0);
    return file;
}

bool HostFileSystem::replace(std::string_view temporary, std::string_view dosPath)
{
    const Resolved destination = resolveParts(dosPath);
    struct stat info;
    if (!statPath(destination.path(), info, false) || !S_ISLNK(info.st_mode))
        return rename(temporary, dosPath);

    // Through the link: the file it leads to is replaced, the link stays.
    const std::string target = linkTarget(destination.path());
    const Resolved source = resolveParts(temporary);
    if (target.empty() || source.name.empty())
        return false;
    const HostPlace sourcePlace(source.path());
    const HostPlace targetPlace(target);
    if (!sourcePlace.usable() || !targetPlace.usable())
        return false;
    if (::renameat(sourcePlace.dir(), sourcePlace.name(), targetPlace.dir(), targetPlace.name()) !=
        0) {
        // A link to another file system: the contents are copied over.
        if (errno != EXDEV || !copyInto(source.path(), target))
            return false;
        return remove(temporary);
    }
    dropTemporary(source.path());
    noteRemoved(source.directory, source.name);
    return true;
}

DosLockHandle HostFileSystem::lockExclusive(std::string_view dosPath)
{
    // A directory that cannot be opened, or a file system without locks,
    // leaves the runs unserialised rather than stopping them.
    const Resolved resolved = resolveParts(dosPath);
    const HostPlace place(resolved.directory.empty() ? std::string(".") : resolved.directory);
    const int fd = place.usable()
                       ? ::openat(place.dir(), place.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                       : -1;
    if (fd < 0)
        return std::make_unique<DosLock>();
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return std::make_unique<DosLock>();
        }
    }
    return std::make_unique<HostLock>(fd);
}

} // namespace pc
