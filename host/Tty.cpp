// host/Tty.cpp
// The real terminal and its restore on every way out.
#include "host/Tty.h"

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
volatile sig_atomic_t rawFd = -1;
volatile sig_atomic_t outputDrawn = 0;
volatile sig_atomic_t alternateScreen = 0;
bool handlersInstalled = false;
std::string owedReplies; // finals of replies that came too late to be read

constexpr char LeaveAlternate[] = "\x1b[?1049l";
constexpr char ResetOutput[] = "\x1b[0m\x1b[?25h";

// Async-signal-safe: only write(2) and tcsetattr(3).
void writeRaw(const char* bytes, size_t length, int fd = STDOUT_FILENO)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        length -= size_t(written);
    }
}

void restoreSafely()
{
    if (alternateScreen) {
        writeRaw(LeaveAlternate, sizeof LeaveAlternate - 1);
        alternateScreen = 0;
    }
    if (outputDrawn) {
        writeRaw(ResetOutput, sizeof ResetOutput - 1);
        outputDrawn = 0;
    }
    if (rawFd >= 0) {
        tcsetattr(rawFd, TCSAFLUSH, &savedModes);
        rawFd = -1;
    }
}

void onSignal(int signal)
{
    const int saved = errno;
    restoreSafely();
    // Die of the same signal, as the default action would.
    std::signal(signal, SIG_DFL);
    raise(signal);
    errno = saved;
}

void installHandlers()
{
    if (handlersInstalled)
        return;
    handlersInstalled = true;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        sigaction(signal, &action, nullptr);
}

long long nowMs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Sends `request` and reads until a CSI reply whose final byte is `final`
// arrives or the time is up; its two first parameters land in a and b.
bool query(int in, const char* request, char final, unsigned& a, unsigned& b, int timeoutMs)
{
    if (!isTerminal(in) || !isTerminal(STDOUT_FILENO))
        return false;
    writeRaw(request, std::strlen(request));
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
        if (reply.size() > 2 && (byte < '0' || byte > ';')) {
            if (byte != final) {
                reply.clear();
                continue;
            }
            unsigned values[2] = {0, 0};
            size_t count = 0;
            for (size_t i = 2; i + 1 < reply.size() && count < 2; ++i) {
                if (reply[i] == ';')
                    ++count;
                else if (values[count] < 100000)
                    values[count] = values[count] * 10 + unsigned(reply[i] - '0');
            }
            a = values[0];
            b = values[1];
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
    if (rawFd >= 0)
        return true;
    struct termios modes;
    if (tcgetattr(fd, &modes) != 0)
        return false;
    savedModes = modes;
    modes.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    installHandlers();
    if (tcsetattr(fd, TCSANOW, &modes) != 0)
        return false;
    rawFd = fd;
    return true;
}

void beginOutput()
{
    installHandlers();
    outputDrawn = 1;
}

void writeOut(std::string_view bytes)
{
    writeRaw(bytes.data(), bytes.size());
}

void writeTo(int fd, std::string_view bytes)
{
    writeRaw(bytes.data(), bytes.size(), fd);
}

void enterAlternateScreen()
{
    if (alternateScreen)
        return;
    beginOutput();
    alternateScreen = 1;
    writeOut("\x1b[?1049h");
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
    return query(in, "\x1b[6n", 'R', row, column, timeoutMs);
}

std::string takeOwedReplies()
{
    std::string owed;
    owed.swap(owedReplies);
    return owed;
}

void restore()
{
    restoreSafely();
}

} // namespace host::tty
