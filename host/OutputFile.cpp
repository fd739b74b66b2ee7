// host/OutputFile.cpp
// Whole files put in place through a held folder and the *at calls.
#include "host/OutputFile.h"

#include "host/DisplaySettings.h"
#include "pc/TemporaryFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

/// Further names tried when the first temporary name is taken, as mkstemp tries.
constexpr int TemporaryTries = 100;

/// Six letters or digits that another user cannot foresee.
std::string randomLetters()
{
    static constexpr char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr uint32_t Letters = sizeof Alphabet - 1;
    std::string letters;
    for (uint32_t word = pc::temporaries::unforeseeableWord(), left = 6; left > 0; --left) {
        if (left == 3)
            word = pc::temporaries::unforeseeableWord();
        letters += Alphabet[word % Letters];
        word /= Letters;
    }
    return letters;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

/// A temporary made exclusively in `folder`: its name, descriptor and slot
/// among the live temporaries. False with errno set when none can be made.
struct Temporary {
    std::string name;
    int fd = -1;
    int slot = -1;
};

bool makeTemporary(const Folder& folder, const std::string& finalName, Temporary& made)
{
    for (int attempt = 0; attempt <= TemporaryTries; ++attempt) {
        const std::string name =
            attempt == 0 ? finalName + ".part" : finalName + "." + randomLetters() + ".part";
        const pc::temporaries::SignalsHeld held;
        const int fd = ::openat(folder.fd(), name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue; // a file, a link, a FIFO or a folder: another name
            return false;
        }
        made.name = name;
        made.fd = fd;
        made.slot = pc::temporaries::add(::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0), name);
        return true;
    }
    errno = EEXIST;
    return false;
}

std::string reason(int error)
{
    return std::strerror(error);
}

} // namespace

Folder::~Folder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool Folder::open(const std::string& path, bool createLast)
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    const char* name = path.empty() ? "." : path.c_str();
    constexpr int Flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    fd_ = ::open(name, Flags);
    if (fd_ < 0 && errno == ENOENT && createLast) {
        if (::mkdir(name, 0777) != 0 && errno != EEXIST)
            return false;
        fd_ = ::open(name, Flags);
    }
    return fd_ >= 0;
}

bool replaceFileIn(const Folder& folder, const std::string& name, std::string_view bytes,
                   std::string& error)
{
    if (!folder.isOpen()) {
        error = reason(EBADF);
        return false;
    }
    struct stat there {};
    bool replacing = false;
    if (::fstatat(folder.fd(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(there.st_mode)) {
            error = "not a regular file";
            return false;
        }
        replacing = true;
    } else if (errno != ENOENT) {
        error = reason(errno);
        return false;
    }
    Temporary temporary;
    if (!makeTemporary(folder, name, temporary)) {
        error = reason(errno);
        return false;
    }
    // A file replaced keeps its permissions.
    bool done = (!replacing || ::fchmod(temporary.fd, there.st_mode & 0777) == 0) &&
                writeAll(temporary.fd, bytes);
    int failure = done ? 0 : errno;
    if (::close(temporary.fd) != 0 && done) {
        done = false;
        failure = errno;
    }
    // NOTE: the rename never follows a link: one put at the name meanwhile is
    // replaced itself, and what it points to is untouched.
    if (done && ::renameat(folder.fd(), temporary.name.c_str(), folder.fd(), name.c_str()) != 0) {
        done = false;
        failure = errno;
    }
    if (!done) {
        (void)::unlinkat(folder.fd(), temporary.name.c_str(), 0);
        error = reason(failure);
    }
    pc::temporaries::drop(temporary.slot);
    return done;
}

bool replaceFile(const std::string& path, std::string_view bytes, std::string& error)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        error = reason(EISDIR);
        return false;
    }
    Folder folder;
    if (!folder.open(slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash))) {
        error = reason(errno);
        return false;
    }
    return replaceFileIn(folder, name, bytes, error);
}

void sayCannotWrite(const std::string& path, const std::string& error)
{
    std::fprintf(stderr, "quarvix: cannot write %s: %s\n", shownSafely(path).c_str(),
                 error.c_str());
}

} // namespace host
