// tests/TerminalEndToEndTest.cpp
// The program in a real terminal (tmux at 80 x 25): what the screen shows, in
// which colours, and that the terminal is back in its normal mode afterwards;
// and the plain transcript when standard output is no terminal.
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Runs a shell command and returns its standard output; `status` gets the
// command's exit status.
std::string runCommand(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer;
    size_t count;
    while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), count);
    const int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// One tmux server of its own with one 80 x 25 pane running a plain shell.
class TmuxPane {
public:
    TmuxPane()
    {
        static int counter = 0;
        socket_ = "quarvix-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        tmux("-f /dev/null new-session -d -x 80 -y 25 " + quoted("env -u COLORTERM PS1='$ ' sh"));
        socketPath_ = show("#{socket_path}");
        if (!socketPath_.empty() && socketPath_.back() == '\n')
            socketPath_.pop_back();
        // The shell is up once its prompt shows.
        waitFor("$");
    }
    ~TmuxPane()
    {
        tmux("kill-server");
        if (!socketPath_.empty())
            unlink(socketPath_.c_str());
    }

    std::string tmux(const std::string& arguments)
    {
        return runCommand("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
    }
    void type(const std::string& line)
    {
        tmux("send-keys -l " + quoted(line) + " \\; send-keys Enter");
    }
    void key(const std::string& name) { tmux("send-keys " + name); }
    /// The visible screen; with colours as SGR sequences when `colours`.
    std::string screen(bool colours = false)
    {
        return tmux(colours ? "capture-pane -p -e" : "capture-pane -p");
    }
    /// The scrollback and the screen.
    std::string history() { return tmux("capture-pane -p -S -1000"); }
    std::string show(const std::string& format)
    {
        return tmux("display-message -p " + quoted(format));
    }

    /// Waits (a few seconds at most) until the screen, trailing blank lines
    /// removed, is exactly `text`.
    bool waitForScreen(const std::string& text)
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            std::string shown = screen();
            while (shown.size() >= 2 && shown.ends_with("\n\n"))
                shown.pop_back();
            if (shown == text)
                return true;
            std::this_thread::sleep_for(25ms);
        }
        return false;
    }

    /// Waits (a few seconds at most) until the screen shows `text`.
    bool waitFor(const std::string& text)
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (screen().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(25ms);
        }
        return false;
    }

private:
    std::string socket_;
    std::string socketPath_;
};

bool haveTmux()
{
    return runCommand("command -v tmux").find("tmux") != std::string::npos;
}

// The SGR sequences right before the first `text` in a colour capture.
std::string coloursBefore(const std::string& capture, const std::string& text)
{
    const size_t at = capture.find(text);
    if (at == std::string::npos)
        return "";
    size_t start = at;
    while (start > 0) {
        const size_t escape = capture.rfind('\x1b', start - 1);
        if (escape == std::string::npos || capture.find('m', escape) + 1 != start)
            break;
        start = escape;
    }
    return capture.substr(start, at - start);
}

// After the program: the shell's terminal is in its normal mode again.
void expectTerminalRestored(TmuxPane& pane)
{
    pane.type("clear; stty -a | tr ' ' '\\n' | grep -E '^-?(icanon|echo|icrnl|isig)$' | tr '\\n' ' "
              "'; echo :done");
    ASSERT_TRUE(pane.waitFor(":done"));
    const std::string screen = pane.screen();
    const std::string modes = screen.substr(0, screen.find(":done"));
    for (const char* mode : {"icanon", "echo", "icrnl", "isig"})
        EXPECT_NE(modes.find(mode), std::string::npos) << mode << " in " << modes;
    EXPECT_EQ(modes.find('-'), std::string::npos) << modes;
    EXPECT_EQ(pane.show("#{cursor_flag}"), "1\n");
}

class TerminalEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        if (!haveTmux())
            GTEST_SKIP() << "tmux is not installed";
        pane_ = std::make_unique<TmuxPane>();
        pane_->type("cd " + quoted(directory_.path()) + " && clear");
        // Type nothing more until the clear has run: the terminal echoes
        // typed-ahead input at once, and the clear would then wipe it.
        ASSERT_TRUE(pane_->waitForScreen("$\n"));
    }

    void run(const std::string& arguments)
    {
        pane_->type(quoted(QUARVIX_BINARY) + arguments + "; echo status=$?");
    }

    testing_support::TempDir directory_;
    std::unique_ptr<TmuxPane> pane_;
};

TEST_F(TerminalEndToEnd, NoArgumentsShowsTheBannerAndTheMissingNameMessage)
{
    run("");
    ASSERT_TRUE(pane_->waitFor("status=1"));
    const std::string screen = pane_->screen();
    // Drawn inline from where the terminal's cursor was: the command line
    // stays, the banner's line feed leaves one blank line, the box follows.
    EXPECT_EQ(screen.find("$ "), 0u) << screen;
    EXPECT_NE(screen.find("status=$?\n\n \u250C\u2500\u2500\u2500"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Quarvix v4.00 \u25A0 HiColor Viewing Utility"), std::string::npos);
    EXPECT_NE(
        screen.find("           Fatal Error: You must specify a filename or /H for HELP\nstatus=1"),
        std::string::npos)
        << screen;

    const std::string colours = pane_->screen(true);
    const std::string fatal = coloursBefore(colours, "Fatal Error: ");
    EXPECT_NE(fatal.find("\x1b[5m"), std::string::npos) << "blinks";
    EXPECT_NE(fatal.find("91m"), std::string::npos) << "light red";
    EXPECT_NE(coloursBefore(colours, "Compiled ").find("93m"), std::string::npos) << "yellow";
    EXPECT_NE(coloursBefore(colours, "HELP").find("31m"), std::string::npos) << "red";
    expectTerminalRestored(*pane_);
}

TEST_F(TerminalEndToEnd, HelpPagesTheUsageTextAndScrollsIntoTheScrollback)
{
    run(" /H");
    ASSERT_TRUE(pane_->waitFor("Press [anykey] to continue..."));
    pane_->key("Space");
    ASSERT_TRUE(pane_->waitFor("status=0"));
    const std::string screen = pane_->screen();
    EXPECT_EQ(screen.find("Press [anykey]"), std::string::npos) << "the prompt line is blanked";
    EXPECT_NE(screen.find("    \u25A0 /SOUND:[ + | - ] Turns sound off (-) or on (+)"),
              std::string::npos)
        << screen;
    const std::string history = pane_->history();
    EXPECT_NE(history.find("HiColor Viewing Utility"), std::string::npos) << history;
    EXPECT_NE(history.find(" Usage: Quarvix.exe <filename> [options]"), std::string::npos);
    expectTerminalRestored(*pane_);
}

TEST_F(TerminalEndToEnd, UnmatchedSpecificationShowsItsMessage)
{
    run(" 'nothing*.xyz'");
    ASSERT_TRUE(pane_->waitFor("status=1"));
    const std::string screen = pane_->screen();
    EXPECT_NE(screen.find("Fatal Error: Could not locate any files matching NOTHING*.XYZ!"),
              std::string::npos)
        << screen;
    expectTerminalRestored(*pane_);
}

TEST_F(TerminalEndToEnd, CtrlCEndsTheRunWithStatus130)
{
    run(" /H");
    ASSERT_TRUE(pane_->waitFor("Press [anykey] to continue..."));
    pane_->key("C-c");
    ASSERT_TRUE(pane_->waitFor("status=130"));
    expectTerminalRestored(*pane_);
}

TEST(TerminalTranscript, StandardOutputNoTerminalGetsPlainText)
{
    int status = -1;
    const std::string text = runCommand(std::string(QUARVIX_BINARY) + " /H </dev/null", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(text.find(" \n"), std::string::npos) << "no trailing blanks";
    EXPECT_EQ(text.find("continue..."), std::string::npos) << "the prompt line is blanked";
    EXPECT_EQ(text.substr(0, 5), "\n \u250C");
    EXPECT_NE(text.find("\n Usage: Quarvix.exe <filename> [options]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    \u25A0 /SOUND:[ + | - ] Turns sound off (-) or on (+)\n"),
              std::string::npos);

    const std::string missing = runCommand(std::string(QUARVIX_BINARY) + " </dev/null", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(
        missing.find("\n           Fatal Error: You must specify a filename or /H for HELP\n"),
        std::string::npos)
        << missing;
}

} // namespace
