// pc/PosixVolume.cpp
// The host's file system through directory descriptors and the *at calls.
#include "pc/PosixVolume.h"

#include "pc/TemporaryFiles.h"

#include <algorithm>
#include <cerrno>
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

/// Bytes a file handle reads or writes at once.
constexpr size_t FileBlock = 64 * 1024;
/// Paths up to this length are handed to the host as they are; longer ones
/// are opened in steps of at most this.
constexpr size_t LongestPlainPath = 3072;
/// The hidden and archive attributes, as DOS emulators and file servers
/// record them in an extended attribute.
constexpr char DosAttributeName[] = "user.DOSATTRIB";

// Packs hours into bits 11 to 15, minutes into bits 5 to 10 and seconds into the low five bits in
// units of two, so odd seconds are rounded down. 13:45:30 gives 13 * 2048 + 45 * 32 + 15 = 28079,
// or 6DAFh.
uint16_t dosTime(const std::tm& t)
{
    return uint16_t((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

uint16_t dosDate(const std::tm& t)
{
    // DOS counts years from 1980 in seven bits, so years outside 1980 to 2107 are pinned to the
    // nearer end and cannot spill out of the field. Month and day stay: 15 March 1975 becomes 15
    // March 1980. 15 March 2024 packs as 44 * 512 + 3 * 32 + 15 = 22639, or 586Fh.
    const int year = std::clamp(t.tm_year + 1900 - 1980, 0, 127);
    return uint16_t((year << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

EntryKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::Regular;
    if (S_ISDIR(mode))
        return EntryKind::Directory;
    // Reached only for a mode read without following links; a stat that follows reports the
    // target's type.
    if (S_ISLNK(mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

EntryKind kindOfListed(unsigned char type)
{
    switch (type) {
    // Some file systems leave the type out of their listings. Unknown keeps that apart from Other,
    // so that the type can still be asked for with status().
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

// Overwrites the whole of the status, so nothing of an earlier entry survives in it. Times are
// given in the local time zone.
void describe(const struct stat& info, EntryStatus& status)
{
    std::tm local{};
    localtime_r(&info.st_mtime, &local);
    status = EntryStatus();
    status.kind = kindOf(info.st_mode);
    status.identity = {uint64_t(info.st_dev), uint64_t(info.st_ino)};
    status.mode = uint32_t(info.st_mode & 07777);
    status.owner = uint32_t(info.st_uid);
    status.group = uint32_t(info.st_gid);
    status.size = info.st_size > 0 ? uint64_t(info.st_size) : 0;
    status.time = dosTime(local);
    status.date = dosDate(local);
    // Nanoseconds since the epoch. This tells apart two changes that fall within the same
    // two-second step of the DOS time.
    status.changeStamp = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    // A directory that was removed while a descriptor still holds it open can still be examined,
    // but has no links left.
    status.removed = S_ISDIR(info.st_mode) && info.st_nlink == 0;
}

/// An open host file with a buffer of its own: reads and writes go to the
/// host in large blocks at explicit positions, so that moving the handle
/// costs nothing and keeps what is buffered.
class PosixFile final : public VolumeFile {
public:
    // Takes ownership of the descriptor. The direction is fixed for the life of the handle, so the
    // one buffer holds either bytes read ahead or bytes waiting to be written, not both.
    PosixFile(int descriptor, bool writing)
        : descriptor_(descriptor), writing_(writing), buffer_(new uint8_t[FileBlock])
    {
    }
    // A failure to write out the last data goes unreported here; a caller that must know calls
    // close() first.
    ~PosixFile() override { (void)close(); }

    size_t read(void* into, size_t count) override
    {
        if (descriptor_ < 0 || writing_) {
            failed_ = true;
            return 0;
        }
        auto* out = static_cast<uint8_t*>(into);
        size_t done = 0;
        while (done < count) {
            // Serves what the buffer covers, wherever a seek has put the handle. With 65536 bytes
            // buffered from 65536 on, position 70000 is found at offset 4464.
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
            // A direct read leaves the buffer and its start alone, so the buffered bytes remain
            // valid for their own position.
            uint8_t* target = direct ? out + done : buffer_.get();
            const size_t want = direct ? count - done : FileBlock;
            const ssize_t got = readAt(target, want, position_);
            // Bytes already delivered still count: the caller gets a short result together with
            // failed().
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
                // Nothing is copied out here. The next pass of the loop finds the position inside
                // the buffer and takes the bytes from there, which also copes with a host read
                // shorter than asked.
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
        // An empty buffer has no place of its own yet; it starts where the handle now stands,
        // perhaps after a seek.
        if (bufferLength_ == 0)
            bufferStart_ = position_;
        // Data that would overflow the buffer first pushes out what is there, to keep the order of
        // writes. With 60000 bytes buffered, 10000 more cause a flush and then start a new buffer;
        // 65536 or more go straight to the host after the flush.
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

    // Only the position changes: the host is not called and pending data is not flushed. The next
    // write() notices that its position no longer follows the buffered bytes and flushes them
    // first. A position past the end is accepted.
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
        // Pending bytes may reach past the host's end of the file or lie inside it, hence the
        // larger of the two. With 65536 bytes on the host and 100 buffered behind them the size is
        // 65636.
        if (writing_ && bufferLength_ > 0)
            size = std::max(size, bufferStart_ + int64_t(bufferLength_));
        return size;
    }

    bool atEnd() const override { return atEnd_; }
    bool failed() const override { return failed_; }

    bool flush() override
    {
        // With nothing buffered the answer is whether the handle has failed before, so that a
        // close() after a failed flush still reports the loss.
        if (!writing_ || bufferLength_ == 0)
            return !failed_;
        const bool ok = writeAt(buffer_.get(), bufferLength_, bufferStart_);
        // Emptied even when the write failed: the data is not tried again, and failed_ keeps the
        // record.
        bufferLength_ = 0;
        return ok;
    }

    bool close() override
    {
        if (descriptor_ < 0)
            return false;
        bool ok = flush();
        // The descriptor is closed even when the flush failed; the order of the operands matters,
        // or it would leak.
        ok = ::close(descriptor_) == 0 && ok;
        descriptor_ = -1;
        return ok;
    }

    // Asks by descriptor, so it describes this very file even after a rename. Data still buffered
    // is not in the reported size; flush first, or use size().
    bool status(EntryStatus& status) override
    {
        struct stat info;
        if (descriptor_ < 0 || ::fstat(descriptor_, &info) != 0)
            return false;
        describe(info, status);
        return true;
    }

    bool setMode(uint32_t mode) override
    {
        return descriptor_ >= 0 && ::fchmod(descriptor_, mode_t(mode & 07777)) == 0;
    }

    // Changing the owner can clear the set-user-ID and set-group-ID bits, so a mode that must last
    // is set afterwards.
    bool setOwner(uint32_t owner, uint32_t group) override
    {
        return descriptor_ >= 0 && ::fchown(descriptor_, uid_t(owner), gid_t(group)) == 0;
    }

    bool setGroup(uint32_t group) override
    {
        // An owner of -1 leaves the owner as it is. A user without privileges may usually hand a
        // file to another of their own groups, though not to another owner.
        return descriptor_ >= 0 && ::fchown(descriptor_, uid_t(-1), gid_t(group)) == 0;
    }

    bool setDosAttributes(uint8_t attributes) override
    {
        char value[8];
        // The value is hexadecimal text, stored without its terminating zero: hidden and archive
        // give 0x22, four bytes. The read-only and directory bits are dropped, since the mode and
        // the type of the entry express them.
        const int length = std::snprintf(
            value, sizeof value, "0x%x",
            unsigned(attributes & (AttributeHidden | AttributeSystem | AttributeArchive)));
        return descriptor_ >= 0 &&
               ::fsetxattr(descriptor_, DosAttributeName, value, size_t(length), 0) == 0;
    }

    // Gives a separate read handle that starts at position 0. The two descriptors share the host's
    // file offset, which does no harm while transfers name their positions. What this handle has
    // not flushed is invisible to the copy.
    VolumeFileHandle duplicate() override
    {
        const int copy = descriptor_ >= 0 ? ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 0) : -1;
        if (copy < 0)
            return nullptr;
        return std::make_unique<PosixFile>(copy, false);
    }

private:
    /// One transfer at a position, or as a stream on a device that has no
    /// positions; retried when a signal interrupts it.
    template <class Positional, class Streamed>
    ssize_t transfer(Positional positional, Streamed streamed)
    {
        for (;;) {
            ssize_t done = seekable_ ? positional() : -1;
            // ESPIPE marks a device without positions. The finding is kept in seekable_, so later
            // transfers go straight to the plain call.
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
            // A result of zero counts as a failure too, since retrying without progress could loop
            // for ever.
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

    // Owned by this object; -1 once closed, which makes later calls fail.
    int descriptor_;
    bool writing_;
    bool seekable_ = true;
    std::unique_ptr<uint8_t[]> buffer_;
    // File position of the first byte in the buffer.
    int64_t bufferStart_ = 0;
    size_t bufferLength_ = 0; ///< bytes read ahead, or written and not yet handed on
    int64_t position_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
};

/// A lock on a directory: an exclusive flock on a descriptor of its own.
class PosixLock final : public DosLock {
public:
    // Takes ownership of a descriptor that already holds the lock. Closing it releases the lock.
    explicit PosixLock(int descriptor) : descriptor_(descriptor) {}
    ~PosixLock() override { ::close(descriptor_); }
    PosixLock(const PosixLock&) = delete;
    PosixLock& operator=(const PosixLock&) = delete;

private:
    int descriptor_;
};

int directoryFlags(bool followLink)
{
    // O_PATH needs no read permission on the directory, but such a descriptor can only serve as a
    // starting point for other calls. It can be neither listed nor locked, which is why list() and
    // lock() open "." anew.
    return O_PATH | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
}

} // namespace

// The effective user is kept, as that is the one the host checks file access against.
PosixVolume::PosixVolume() : user_(uint32_t(::geteuid()))
{
    // The mask can only be read by setting it; it is set straight back.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    mask_ = uint32_t(mask);
}

Volume::Directory PosixVolume::openPath(const std::string& path)
{
    if (path.size() <= LongestPlainPath)
        return ::openat(AT_FDCWD, path.empty() ? "." : path.c_str(), directoryFlags(true));
    // A long path, in steps that each stay short enough for the host.
    std::string_view rest = path;
    // AT_FDCWD is negative but not -1, so the tests for at >= 0 below close real descriptors only,
    // while -1 marks a failed step.
    int at = AT_FDCWD;
    if (rest.front() == '/') {
        at = ::open("/", directoryFlags(true));
        rest.remove_prefix(1);
    }
    while (at != -1 && !rest.empty()) {
        size_t step = rest.size();
        if (step > LongestPlainPath) {
            // Cuts at the last slash within reach. For 5000 characters with that slash at 3070,
            // the first step opens 3070 characters and 1929 remain for the second.
            step = rest.find_last_of('/', LongestPlainPath);
            if (step == std::string_view::npos || step == 0) {
                if (at >= 0)
                    ::close(at);
                errno = ENAMETOOLONG;
                return NoDirectory;
            }
        }
        const std::string part(rest.substr(0, step));
        const int next = ::openat(at, part.c_str(), directoryFlags(true));
        // Closing the previous step may change errno, and the caller needs the reason the open
        // failed.
        const int error = errno;
        if (at >= 0)
            ::close(at);
        errno = error;
        at = next;
        // The slash is dropped with the part, or the next step would start at the root. The last
        // part has no slash behind it, hence the minimum.
        rest.remove_prefix(std::min(rest.size(), step + 1));
    }
    return at == AT_FDCWD ? ::open(".", directoryFlags(true)) : at;
}

Volume::Directory PosixVolume::openDirectory(Directory at, const std::string& name, bool followLink)
{
    const int fd = ::openat(at, name.c_str(), directoryFlags(followLink));
    if (fd < 0 && errno == ENOTDIR && !followLink) {
        // A link opened without following is no directory: say it is a link.
        struct stat info;
        // The check may itself have changed errno, so both outcomes set it again.
        if (::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
            errno = ELOOP;
        else
            errno = ENOTDIR;
    }
    return fd;
}

void PosixVolume::close(Directory directory)
{
    if (directory >= 0)
        ::close(directory);
}

bool PosixVolume::list(Directory directory, Listing& names)
{
    const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success the listing owns the descriptor and closedir() closes it; it is closed by hand
    // only when fdopendir() fails.
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!listing) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        return false;
    }
    names.clear();
    // readdir() returns null both at the end and on an error, and only errno tells them apart. It
    // is cleared before each call because adding a name may also set it.
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(std::string(name), kindOfListed(entry->d_type));
        errno = 0;
    }
    const int error = errno;
    ::closedir(listing);
    errno = error;
    return error == 0;
}

bool PosixVolume::status(Directory directory, const std::string& name, bool followLink,
                         EntryStatus& status)
{
    struct stat info;
    // An empty name asks about the directory itself, and followLink then plays no part.
    const int flags = name.empty() ? AT_EMPTY_PATH : (followLink ? 0 : AT_SYMLINK_NOFOLLOW);
    if (::fstatat(directory, name.c_str(), &info, flags) != 0)
        return false;
    describe(info, status);
    return true;
}

bool PosixVolume::writable(Directory directory, const std::string& name)
{
    struct stat info;
    if (::fstatat(directory, name.c_str(), &info, 0) != 0)
        return false;
    // Checks with the effective user's rights, without opening the file.
    if (S_ISREG(info.st_mode))
        return ::faccessat(directory, name.c_str(), W_OK, AT_EACCESS) == 0;
    // Anything else is tried, never waiting on a FIFO, truncating nothing.
    const int fd = ::openat(directory, name.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // A directory refuses to be opened for writing, and a FIFO without a reader fails at once
    // because of O_NONBLOCK, so both count as not writable.
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool PosixVolume::readLink(Directory directory, const std::string& name, std::string& target)
{
    for (size_t room = 256; room <= 65536; room *= 4) {
        target.assign(room, '\0');
        const ssize_t length = ::readlinkat(directory, name.c_str(), target.data(), room);
        if (length < 0)
            return false;
        // readlinkat() cuts a long target short without saying so; only a result smaller than the
        // room is surely whole. A target of exactly 256 characters is therefore read again with
        // room for 1024.
        if (size_t(length) < room) {
            target.resize(size_t(length));
            return true;
        }
    }
    errno = ENAMETOOLONG;
    return false;
}

VolumeFileHandle PosixVolume::open(Directory directory, const std::string& name, Access access,
                                   bool followLink)
{
    const bool writing = access == Access::Write;
    // There is no O_CREAT, so a missing file is an error, and no O_TRUNC, so nothing is emptied
    // before its type is known. O_NONBLOCK keeps the open itself from waiting on a FIFO, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int flags = (writing ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY |
                      (followLink ? 0 : O_NOFOLLOW);
    const int fd = ::openat(directory, name.c_str(), flags);
    if (fd < 0)
        return nullptr;
    // Only a regular file or a device: a FIFO would wait for its other end,
    // and a directory is no file to DOS.
    struct stat info;
    if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISCHR(info.st_mode))) {
        ::close(fd);
        errno = EISDIR;
        return nullptr;
    }
    if (writing && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    // Devices go back to blocking transfers; otherwise one that is not ready would answer EAGAIN,
    // which transfer() does not retry and the handle would take as a failure.
    if (!S_ISREG(info.st_mode))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<PosixFile>(fd, writing);
}

VolumeFileHandle PosixVolume::create(Directory directory, const std::string& name, uint32_t mode,
                                     int* removalPlace)
{
    // Must stand before the open and live until the return, so that it spans both the creation of
    // the file and its entry in the removal list.
    const temporaries::SignalsHeld held;
    // O_EXCL refuses any existing name, even a dangling link. The process's mask still narrows the
    // mode. Reading is allowed as well, so that duplicate() can read back what was written.
    const int fd =
        ::openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 mode_t(mode & 07777));
    if (fd < 0)
        return nullptr;
    if (removalPlace) {
        // By a descriptor of its directory, so that a signal handler can
        // remove it whatever the length of its path.
        const int kept = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
        *removalPlace = temporaries::add(kept, name);
    }
    return std::make_unique<PosixFile>(fd, true);
}

bool PosixVolume::rename(Directory fromDirectory, const std::string& from, Directory toDirectory,
                         const std::string& to)
{
    // Replaces an existing file in one step, and works only within one file system.
    return ::renameat(fromDirectory, from.c_str(), toDirectory, to.c_str()) == 0;
}

bool PosixVolume::remove(Directory directory, const std::string& name)
{
    return ::unlinkat(directory, name.c_str(), 0) == 0;
}

bool PosixVolume::setMode(Directory directory, const std::string& name, uint32_t mode)
{
    // Follows a symbolic link, and unlike create() the process's mask does not narrow the bits.
    return ::fchmodat(directory, name.c_str(), mode_t(mode & 07777), 0) == 0;
}

// Locks the whole directory, so runs that work on different files in it wait for each other too.
// The result is never null: a plain DosLock stands for no lock held. Locking the same directory
// twice at once would make the program wait for itself, as each call opens its own descriptor.
DosLockHandle PosixVolume::lock(Directory directory, const std::function<void()>& waiting)
{
    // A directory that cannot be opened, or a file system without locks,
    // leaves the runs unserialised rather than stopping them.
    const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::make_unique<DosLock>();
    // Another run holds it: a short while in small naps, then word of the
    // wait, and the wait itself, which an ending signal cuts short.
    const unsigned nap = 10;
    // Tries without blocking every 10 milliseconds. An interrupted try also counts as a nap,
    // because continue still runs the increment.
    for (unsigned waited = 0; ::flock(fd, LOCK_EX | LOCK_NB) != 0; waited += nap) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            ::close(fd);
            return std::make_unique<DosLock>();
        }
        // The callback runs at most once, just before the wait that has no time limit.
        if (waited >= lockPatience_) {
            if (waiting)
                waiting();
            while (::flock(fd, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    ::close(fd);
                    return std::make_unique<DosLock>();
                }
            }
            // The lock is held here; leaving the loop skips another attempt.
            break;
        }
        const struct timespec pause = {0, long(nap) * 1000000};
        ::nanosleep(&pause, nullptr);
    }
    return std::make_unique<PosixLock>(fd);
}

// Takes the number that create() stored through removalPlace.
void PosixVolume::dropFromRemoval(int place)
{
    temporaries::drop(place);
}

uint32_t PosixVolume::randomWord()
{
    return temporaries::unforeseeableWord();
}

} // namespace pc
