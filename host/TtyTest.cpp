// host/TtyTest.cpp
// The terminal's replies to queries, and what an ending signal leaves.
#include "host/Tty.h"

#include "pc/TemporaryFiles.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace host::tty {
namespace {

using testing_support::TempDir;

/// Every signal whose default action ends a Linux process (signal(7)), the
/// real-time ones included, but SIGKILL, which no process can catch, and
/// SIGXFSZ, which the program ignores.
std::vector<int> endingSignals()
{
    std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,
                                SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM,
                                SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGSTKFLT, SIGPWR};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
    return signals;
}

/// What a child that drew on its standard output (a pipe), went to the
/// alternate screen and holds a live temporary file in `dir` leaves when
/// `signal` reaches it. With `ignoredBefore`, the signal was ignored before
/// the handlers were installed, as nohup does with SIGHUP.
struct Ending {
    int status = 0;
    std::string output;
    bool temporaryLeft = false;
};

Ending endBy(int signal, bool ignoredBefore = false)
{
    TempDir dir;
    dir.write("LIVE.TMP", "half");
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        // No core files from the signals that dump one.
        const struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        std::signal(signal, ignoredBefore ? SIG_IGN : SIG_DFL);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        const int folder = open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (pc::temporaries::add(folder, "LIVE.TMP") < 0)
            _exit(99);
        installSignalHandlers();
        enterAlternateScreen();
        writeOut("\x1b[?25l");
        raise(signal);
        _exit(0);
    }
    close(out[1]);
    Ending ending;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        ending.output.append(buffer, size_t(got));
    close(out[0]);
    waitpid(child, &ending.status, 0);
    ending.temporaryLeft = std::filesystem::exists(dir.path() + "/LIVE.TMP");
    return ending;
}

TEST(TtySignals, EveryEndingSignalRemovesTheTemporariesRestoresTheTerminalAndEndsTheProcess)
{
    for (const int signal : endingSignals()) {
        SCOPED_TRACE(std::to_string(signal) + " " + strsignal(signal));
        const Ending ending = endBy(signal);
        ASSERT_TRUE(WIFSIGNALED(ending.status)) << ending.status;
        EXPECT_EQ(WTERMSIG(ending.status), signal);
        EXPECT_FALSE(ending.temporaryLeft);
        // The normal screen back, colours reset and the cursor shown.
        EXPECT_TRUE(ending.output.ends_with("\x1b[?1049l\x1b[0m\x1b[?25h")) << ending.output;
    }
}

TEST(TtySignals, ASignalIgnoredWhenTheRunStartsStaysIgnored)
{
    // nohup: hanging up leaves the run going.
    const Ending ending = endBy(SIGHUP, true);
    ASSERT_TRUE(WIFEXITED(ending.status)) << ending.status;
    EXPECT_EQ(WEXITSTATUS(ending.status), 0);
    EXPECT_TRUE(ending.temporaryLeft);
}

// Runs reply strings through parseReply and hands each one that parses to sixelGeometryOf. A reply
// can be well formed and still carry no geometry, as with a cursor position, a refusal or another
// item, so the table states the two results separately.
TEST(Tty, RepliesAndTheSixelGeometryInThem)
{
    struct Case {
        const char* name;
        std::string reply;
        char final;
        bool parsed;
        ReplyValues values;
        bool geometry; ///< a sixel geometry of values[2] x values[3]
    } cases[] = {
        {"cursor", "\x1b[12;40R", 'R', true, {12, 40, 0, 0}, false},
        {"xterm's geometry", "\x1b[?2;0;1000;1000S", 'S', true, {2, 0, 1000, 1000}, true},
        {"a larger one", "\x1b[?2;0;3840;2160S", 'S', true, {2, 0, 3840, 2160}, true},
        {"refused", "\x1b[?2;3;0S", 'S', true, {2, 3, 0, 0}, false},
        {"colour registers", "\x1b[?1;0;256S", 'S', true, {1, 0, 256, 0}, false},
        {"another final", "\x1b[?2;0;1000;1000R", 'S', false, {}, false},
        {"five values", "\x1b[?2;0;1;2;3S", 'S', false, {}, false},
        {"not a digit", "\x1b[?2;0;1x00;1S", 'S', false, {}, false},
        {"no CSI", "[?2;0;10;10S", 'S', false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyValues values;
        // An assertion, since the checks below need the parse to have gone as expected.
        ASSERT_EQ(parseReply(c.reply, c.final, values), c.parsed);
        // The values of a refused reply are not compared: "five values" has already stored 2, 0, 1
        // and 2 when it fails.
        if (!c.parsed)
            continue;
        EXPECT_EQ(values, c.values);
        unsigned width = 0, height = 0;
        // "refused" fails on its status 3 and "colour registers" on its item 1.
        EXPECT_EQ(sixelGeometryOf(values, width, height), c.geometry);
        if (c.geometry) {
            EXPECT_EQ(width, c.values[2]);
            EXPECT_EQ(height, c.values[3]);
        }
    }
}

} // namespace
} // namespace host::tty
