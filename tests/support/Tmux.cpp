// tests/support/Tmux.cpp
// Drives a tmux server of the test's own through its command line.
#include "tests/support/Tmux.h"

#include "tests/support/Shell.h"

#include <chrono>
#include <unistd.h>

namespace testing_support {

namespace {

constexpr std::chrono::seconds screenWait(5);

} // namespace

TmuxPane::TmuxPane()
{
    static int counter = 0;
    socket_ = "quarvix-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    tmux("-f /dev/null new-session -d -x 80 -y 25 " + shellQuoted("env -u COLORTERM PS1='$ ' sh"));
    socketPath_ = show("#{socket_path}");
    // The shell is up once its prompt shows.
    waitFor("$");
}

TmuxPane::~TmuxPane()
{
    tmux("kill-server");
    if (!socketPath_.empty())
        unlink(socketPath_.c_str());
}

std::string TmuxPane::tmux(const std::string& arguments)
{
    return runCommand("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxPane::type(const std::string& line)
{
    tmux("send-keys -l " + shellQuoted(line) + " \\; send-keys Enter");
}

void TmuxPane::key(const std::string& name)
{
    tmux("send-keys " + name);
}

std::string TmuxPane::screen(bool colours)
{
    return tmux(colours ? "capture-pane -p -e" : "capture-pane -p");
}

std::string TmuxPane::history()
{
    return tmux("capture-pane -p -S -1000");
}

std::string TmuxPane::show(const std::string& format)
{
    std::string out = tmux("display-message -p " + shellQuoted(format));
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

bool TmuxPane::waitFor(const std::string& text)
{
    return eventually([&] { return screen().find(text) != std::string::npos; }, screenWait);
}

bool TmuxPane::waitForScreen(const std::string& text)
{
    return eventually(
        [&] {
            std::string shown = screen();
            while (shown.size() >= 2 && shown.ends_with("\n\n"))
                shown.pop_back();
            return shown == text;
        },
        screenWait);
}

} // namespace testing_support
