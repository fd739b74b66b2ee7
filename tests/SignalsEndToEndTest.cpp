// tests/SignalsEndToEndTest.cpp
// The program showing a picture in a terminal when a signal ends it: the
// terminal gets its normal screen, its cursor and its modes back, and the
// process ends by that signal.
#include "tests/support/ImageFiles.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using testing_support::TempDir;

/// The program on a pseudo-terminal, answering its cursor query.
class Terminal {
public:
    Terminal()
    {
        struct winsize size = {24, 80, 0, 0};
        EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    }
    ~Terminal()
    {
        close(master_);
        close(slave_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    /// Starts the program in `dir` with `argument`, the terminal on every
    /// standard stream, `signal` at its default whatever the test's parent set.
    void start(const std::string& dir, const char* argument, int signal)
    {
        child_ = fork();
        if (child_ == 0) {
            std::signal(signal, SIG_DFL);
            for (int fd = 0; fd < 3; ++fd)
                dup2(slave_, fd);
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            setenv("TERM", "xterm", 1);
            setenv("QUARVIX_DISPLAY", "terminal", 1);
            setenv("QUARVIX_PIXELS", "halfblocks", 1);
            execl(QUARVIX_BINARY, "quarvix", argument, static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    /// Reads what the program writes until `text` has come (true) or the
    /// program has ended (false).
    bool readUntil(const std::string& text)
    {
        while (output_.find(text) == std::string::npos) {
            if (!pump())
                return output_.find(text) != std::string::npos;
        }
        return true;
    }

    /// Reads everything until the program has ended; its wait status.
    int finish()
    {
        while (pump()) {
        }
        return status_;
    }

    pid_t child() const { return child_; }
    int slave() const { return slave_; }
    const std::string& output() const { return output_; }

private:
    /// Takes what has come, answering a cursor query; false once the program has ended.
    bool pump()
    {
        if (ended_)
            return false;
        struct pollfd ready = {master_, POLLIN, 0};
        if (poll(&ready, 1, 50) > 0) {
            char buffer[4096];
            const ssize_t got = read(master_, buffer, sizeof buffer);
            if (got > 0) {
                const size_t before = output_.size();
                output_.append(buffer, size_t(got));
                if (output_.find("\x1b[6n", before > 3 ? before - 3 : 0) != std::string::npos)
                    (void)!write(master_, "\x1b[1;1R", 6);
            }
        }
        if (waitpid(child_, &status_, WNOHANG) == child_) {
            ended_ = true;
            // What the program wrote last is still to be read.
            char buffer[4096];
            fcntl(master_, F_SETFL, O_NONBLOCK);
            for (ssize_t got; (got = read(master_, buffer, sizeof buffer)) > 0;)
                output_.append(buffer, size_t(got));
        }
        return true;
    }

    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string output_;
};

TEST(SignalsInATerminal, ASignalWhileAPictureIsShownGivesTheTerminalBack)
{
    TempDir dir;
    dir.write("A.TGA", testing_support::targaHeader(2, 1, 24, 0x20) + "\x11\x22\x33\x44\x55\x66");
    for (const int signal : {SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF}) {
        SCOPED_TRACE(strsignal(signal));
        Terminal terminal;
        terminal.start(dir.path(), "A.TGA", signal);
        // The picture is on the alternate screen, the keyboard in raw mode.
        ASSERT_TRUE(terminal.readUntil("\x1b[?1049h")) << terminal.output();
        kill(terminal.child(), signal);
        const int status = terminal.finish();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        const std::string& output = terminal.output();
        const size_t left = output.find("\x1b[?1049l", output.rfind("\x1b[?1049h"));
        ASSERT_NE(left, std::string::npos) << "still on the alternate screen";
        EXPECT_NE(output.find("\x1b[?25h", left), std::string::npos) << "the cursor hidden";
        struct termios modes {};
        ASSERT_EQ(tcgetattr(terminal.slave(), &modes), 0);
        EXPECT_TRUE((modes.c_lflag & ICANON) && (modes.c_lflag & ECHO)) << "still in raw mode";
    }
}

} // namespace
