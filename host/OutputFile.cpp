// host/OutputFile.cpp
// Whole files put in place through a held folder and the *at calls.
#include "host/OutputFile.h"

#include "pc/TemporaryFiles.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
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
    unsigned char noise[6] = {};
    if (getrandom(noise, sizeof noise, GRND_NONBLOCK) != ssize_t(sizeof noise)) {
        // Without the kernel's randomness, the clock and the process vary the name.
        struct timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        unsigned long mixed = static_cast<unsigned long>(now.tv_nsec) ^
                              (static_cast<unsigned long>(getpid()) << 20) ^
                              static_cast<unsigned long>(now.tv_sec);
        for (unsigned char& byte : noise) {
            mixed = mixed * 6364136223846793005UL + 1442695040888963407UL;
            byte = static_cast<unsigned char>(mixed >> 56);
        }
    }
    std::string letters;
    for (const unsigned char byte : noise)
        letters += Alphabet[byte % (sizeof Alphabet - 1)];
    return letters;
}

/// Signals held back while a temporary is made and recorded, so that none
/// finds it made and not yet known to the handler.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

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
        const SignalsHeld held;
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

} // namespace host
