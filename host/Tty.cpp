// host/Tty.cpp
// The real terminal and its restore on every way out.
#include "host/Tty.h"

#include "pc/TemporaryFiles.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace host::tty {

namespace {

// What the restore must undo. Kept in plain statics: the signal handlers
// read them.
struct termios savedModes;
// The modes enterRawMode set, kept so that onStop can apply them again after a stop.
struct termios rawModes;
volatile sig_atomic_t resumes = 0;
// The terminal in raw mode, or -1. enterRawMode assigns it last, so a handler that sees a
// descriptor here finds both mode structures filled.
volatile sig_atomic_t rawFd = -1;
volatile sig_atomic_t outputDrawn = 0;
volatile sig_atomic_t alternateScreen = 0;
bool handlersInstalled = false;
std::string owedReplies; // finals of replies that came too late to be read

constexpr char EnterAlternate[] = "\x1b[?1049h";
constexpr char LeaveAlternate[] = "\x1b[?1049l";
// Row 999 lies below any usual screen; the terminal clamps it to its last row, which is then
// erased.
constexpr char BottomRow[] = "\x1b[999;1H\x1b[2K";
constexpr char ResetOutput[] = "\x1b[0m\x1b[?25h";

// The first failure of a write to standard output (its errno), 0 while
// there is none. Written once, read by the signal handlers.
volatile sig_atomic_t outputFailure = 0;

// Writes all of `bytes` to `fd`. A non-blocking descriptor that is full is
// waited on unless `waitWhenFull` is false (a signal handler, which must not
// hang on a reader that has stopped reading). False with errno set when a
// write fails. Async-signal-safe: only write(2) and poll(2).
bool writeRaw(const char* bytes, size_t length, int fd, bool waitWhenFull)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitWhenFull) {
            struct pollfd room = {fd, POLLOUT, 0};
            if (poll(&room, 1, -1) < 0 && errno != EINTR)
                return false;
            continue;
        }
        if (written == 0)
            errno = EIO; // a device that takes nothing would be written to forever
        if (written <= 0)
            return false;
        bytes += written;
        length -= size_t(written);
    }
    return true;
}

// Standard output after a failure takes nothing more: the failure is said
// once at the end of the run, as other programs do.
void writeStandardOutput(const char* bytes, size_t length, bool waitWhenFull = true)
{
    if (outputFailure != 0)
        return;
    if (!writeRaw(bytes, length, STDOUT_FILENO, waitWhenFull) && waitWhenFull)
        outputFailure = errno != 0 ? errno : EIO;
}

// Async-signal-safe: only write(2), poll(2) and tcsetattr(3). A signal
// handler never waits on a full output, which its reader may never empty.
void restoreSafely(bool inSignalHandler = false)
{
    const bool wait = !inSignalHandler;
    if (alternateScreen) {
        writeStandardOutput(LeaveAlternate, sizeof LeaveAlternate - 1, wait);
        alternateScreen = 0;
    }
    if (outputDrawn) {
        writeStandardOutput(ResetOutput, sizeof ResetOutput - 1, wait);
        outputDrawn = 0;
    }
    if (rawFd >= 0) {
        tcsetattr(rawFd, TCSAFLUSH, &savedModes);
        rawFd = -1;
    }
}

// Every signal whose default action ends the process, but SIGKILL, which
// no process can catch, and SIGXFSZ, which the program ignores so that a
// write past a file-size limit fails and is reported.
constexpr int EndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

void onSignal(int signal)
{
    const int saved = errno;
    // No temporary file outlives the run, however it ends.
    pc::temporaries::removeAll();
    restoreSafely(true);
    // Die of the same signal, as the default action would: raised while
    // the handler blocks it, it ends the process as soon as it is unblocked.
    std::signal(signal, SIG_DFL);
    raise(signal);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, signal);
    sigprocmask(SIG_UNBLOCK, &self, nullptr);
    errno = saved;
}

// The suspend key's signal: what the restore undoes comes back after the
// stop. Async-signal-safe like the restore.
void onStop(int)
{
    const int saved = errno;
    const int fd = rawFd;
    const bool alternate = alternateScreen;
    const bool drawn = outputDrawn;
    restoreSafely(true);
    // The shell reports the stop on the bottom row; everything is drawn
    // again after it.
    if (drawn || alternate)
        writeStandardOutput(BottomRow, sizeof BottomRow - 1, false);

    struct sigaction stopping;
    std::memset(&stopping, 0, sizeof stopping);
    stopping.sa_handler = SIG_DFL;
    sigemptyset(&stopping.sa_mask);
    struct sigaction mine;
    sigaction(SIGTSTP, &stopping, &mine);
    sigset_t unblock, old;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &unblock, &old);
    raise(SIGTSTP); // the process stops here until it is continued
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGTSTP, &mine, nullptr);

    if (fd >= 0 && tcsetattr(fd, TCSAFLUSH, &rawModes) == 0)
        rawFd = fd;
    if (drawn)
        outputDrawn = 1;
    if (alternate) {
        writeStandardOutput(EnterAlternate, sizeof EnterAlternate - 1, false);
        alternateScreen = 1;
    }
    resumes = resumes + 1;
    errno = saved;
}

} // namespace

void installSignalHandlers()
{
    if (handlersInstalled)
        return;
    handlersInstalled = true;
    // One handler at a time: a second signal waits until the first has
    // ended the process.
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : EndingSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESETHAND;
    // NOTE: a signal ignored when the run starts stays ignored, as the
    // shell or nohup meant it: hanging up does not end a run under nohup.
    const auto catchUnlessIgnored = [](int signal, const struct sigaction& handler) {
        struct sigaction before;
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            return;
        sigaction(signal, &handler, nullptr);
    };
    for (int signal : EndingSignals)
        catchUnlessIgnored(signal, action);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        catchUnlessIgnored(signal, action);
    struct sigaction stop;
    std::memset(&stop, 0, sizeof stop);
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    catchUnlessIgnored(SIGTSTP, stop);
}

namespace {

// The monotonic clock keeps a timeout right when the system time is changed.
long long nowMs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Sends `request` and reads until a CSI reply whose final byte is `final`
// arrives or the time is up; its parameters land in `values`.
bool query(int in, const char* request, char final, ReplyValues& values, int timeoutMs)
{
    if (!isTerminal(in) || !isTerminal(STDOUT_FILENO))
        return false;
    writeStandardOutput(request, std::strlen(request));
    const long long deadline = nowMs() + timeoutMs;
    std::string reply;
    for (;;) {
        const long long left = deadline - nowMs();
        if (left <= 0) {
            owedReplies.push_back(final);
            return false;
        }
        struct pollfd ready = {in, POLLIN, 0};
        if (poll(&ready, 1, int(left)) <= 0)
            continue;
        char byte;
        if (::read(in, &byte, 1) != 1)
            return false;
        if (byte == '\x1b') {
            reply.assign(1, byte);
            continue;
        }
        if (reply.empty())
            continue; // a key typed meanwhile: dropped
        reply.push_back(byte);
        if (reply.size() == 2 && byte != '[') {
            reply.clear();
            continue;
        }
        if (reply.size() == 3 && byte == '?')
            continue; // the private marker of a reply such as XTSMGRAPHICS's
        if (reply.size() > 2 && (byte < '0' || byte > ';')) {
            if (byte != final || !parseReply(reply, final, values)) {
                reply.clear();
                continue;
            }
            return true;
        }
        if (reply.size() > 32)
            reply.clear();
    }
}

} // namespace

bool isTerminal(int fd)
{
    return isatty(fd) == 1;
}

bool size(int fd, unsigned& columns, unsigned& rows)
{
    struct winsize window;
    if (ioctl(fd, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0)
        return false;
    columns = window.ws_col;
    rows = window.ws_row;
    return true;
}

bool enterRawMode(int fd)
{
    // Reading the modes a second time would save the raw ones as those to restore.
    if (rawFd >= 0)
        return true;
    struct termios modes;
    if (tcgetattr(fd, &modes) != 0)
        return false;
    savedModes = modes;
    // With ICRNL off Enter arrives as 13, and with IXON off Ctrl-S and Ctrl-Q are ordinary keys.
    // The output flags are left alone, so line feeds still work as before.
    modes.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    // A read waits for one byte without a time limit; query therefore polls before it reads.
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    installSignalHandlers();
    if (tcsetattr(fd, TCSANOW, &modes) != 0)
        return false;
    rawModes = modes;
    rawFd = fd;
    return true;
}

void beginOutput()
{
    installSignalHandlers();
    outputDrawn = 1;
}

void writeOut(std::string_view bytes)
{
    writeStandardOutput(bytes.data(), bytes.size());
}

bool writeTo(int fd, std::string_view bytes)
{
    return writeRaw(bytes.data(), bytes.size(), fd, true);
}

int outputError()
{
    return int(outputFailure);
}

void enterAlternateScreen()
{
    if (alternateScreen)
        return;
    beginOutput();
    // Set before the write, so that a signal arriving during it still leaves the alternate screen.
    alternateScreen = 1;
    writeOut(EnterAlternate);
}

void leaveAlternateScreen()
{
    if (!alternateScreen)
        return;
    alternateScreen = 0;
    writeOut(LeaveAlternate);
}

bool queryCursor(int in, unsigned& row, unsigned& column, int timeoutMs)
{
    ReplyValues values;
    if (!query(in, "\x1b[6n", 'R', values, timeoutMs))
        return false;
    row = values[0];
    column = values[1];
    return true;
}

bool parseReply(std::string_view reply, char final, ReplyValues& values)
{
    // Cleared first, so that omitted values read as 0. After a false return the array may hold
    // part of the reply.
    values.fill(0);
    if (reply.size() < 3 || reply.substr(0, 2) != "\x1b[" || reply.back() != final)
        return false;
    // Three bytes go: ESC, '[' and the final. "ESC [ 12;40R" leaves "12;40".
    std::string_view parameters = reply.substr(2, reply.size() - 3);
    if (parameters.starts_with('?'))
        parameters.remove_prefix(1);
    size_t count = 0;
    for (char c : parameters) {
        if (c == ';') {
            // Each semicolon opens the next value; the fourth would open a fifth, for which there
            // is no room.
            if (++count == values.size())
                return false;
        } else if (c >= '0' && c <= '9') {
            // Digits beyond the sixth significant one are ignored, so a value stays at or below
            // 999999 and cannot overflow: 1234567 is read as 123456.
            if (values[count] < 100000)
                values[count] = values[count] * 10 + unsigned(c - '0');
        } else {
            return false;
        }
    }
    return true;
}

bool sixelGeometryOf(const ReplyValues& values, unsigned& width, unsigned& height)
{
    // Item 2 (sixel geometry), status 0 (success), then width and height.
    if (values[0] != 2 || values[1] != 0 || values[2] == 0 || values[3] == 0)
        return false;
    width = values[2];
    height = values[3];
    return true;
}

bool querySixelGeometry(int in, unsigned& width, unsigned& height, int timeoutMs)
{
    ReplyValues values;
    // A refusal also ends in 'S', so it ends the wait at once and is then turned down by
    // sixelGeometryOf.
    return query(in, "\x1b[?2;1;0S", 'S', values, timeoutMs) &&
           sixelGeometryOf(values, width, height);
}

std::string takeOwedReplies()
{
    std::string owed;
    owed.swap(owedReplies);
    return owed;
}

void suspend()
{
    // With the handlers installed this runs onStop, and the raise returns only after the process
    // has been continued.
    raise(SIGTSTP);
}

unsigned resumeCount()
{
    return unsigned(resumes);
}

void restore()
{
    restoreSafely();
}

} // namespace host::tty
