// tests/support/Tmux.cpp
// Drives a tmux server of the test's own through its command line.
#include "tests/support/Tmux.h"

#include "tests/support/Shell.h"

#include <unistd.h>

namespace testing_support {

// Gives each object a private tmux server and turns every later action into one tmux command line
// sent to its socket. Construction keeps any start failure as text, which ready() reports before
// waiting for the prompt. The wait functions share waitUntil, which captures the screen again for
// each poll.
TmuxPane::TmuxPane(const std::string& directory)
{
    static int counter = 0;
    // The process id separates test programs running at once and the counter separates panes
    // within one: the second pane of process 4242 gets quarvix-test-4242-2.
    socket_ = "quarvix-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    int status = -1;
    // An empty configuration file keeps the user's tmux settings out, and 2>&1 brings tmux's
    // complaints into the captured text.
    startError_ = runCommand("tmux -L " + socket_ + " -f /dev/null new-session -d -x 80 -y 25 " +
                                 (directory.empty() ? "" : "-c " + shellQuoted(directory) + " ") +
                                 shellQuoted("env -u COLORTERM PS1='$ ' sh") + " 2>&1",
                             &status);
    // ready() takes any text here as failure, so output of a good start is cleared and a silent
    // failure gets a message.
    if (status == 0)
        startError_.clear();
    else if (startError_.empty())
        startError_ = "tmux new-session failed with status " + std::to_string(status);
    // Asked while the server runs, since after kill-server it could no longer answer the
    // destructor.
    socketPath_ = show("#{socket_path}");
}

TmuxPane::~TmuxPane()
{
    tmux("kill-server");
    if (!socketPath_.empty())
        unlink(socketPath_.c_str());
}

testing::AssertionResult TmuxPane::ready()
{
    if (!startError_.empty())
        return testing::AssertionFailure() << "the tmux server did not start: " << startError_;
    // The shell is up once its prompt shows.
    return waitFor("$");
}

std::string TmuxPane::tmux(const std::string& arguments)
{
    return runCommand("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxPane::type(const std::string& line)
{
    // With -l the line is sent as characters, so a line reading Enter types five letters; the
    // escaped semicolon passes the shell and starts tmux's second command, which presses the real
    // key.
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

template <typename Holds>
testing::AssertionResult TmuxPane::waitUntil(const std::string& what, Holds holds)
{
    std::string shown;
    const bool held = eventually(
        [&] {
            // Kept outside the lambda so a failure prints the same capture that was last tested.
            shown = screen();
            return holds(shown);
        },
        Deadline);
    if (held)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "after " << Deadline.count() << " s the screen has not " << what << "; it shows:\n"
           << shown << "(end of screen)";
}

testing::AssertionResult TmuxPane::waitFor(const std::string& text)
{
    return waitUntil("shown \"" + text + "\"", [&](const std::string& shown) {
        return shown.find(text) != std::string::npos;
    });
}

testing::AssertionResult TmuxPane::waitForScreen(const std::string& text)
{
    // Taken by value, so trimming leaves the failure message's screen whole. One newline stays: "$
    // \n\n\n" is compared as "$ \n", so the expected text needs its final newline.
    return waitUntil("become \"" + text + "\"", [&](std::string shown) {
        while (shown.size() >= 2 && shown.ends_with("\n\n"))
            shown.pop_back();
        return shown == text;
    });
}

testing::AssertionResult TmuxPane::waitForEnding(const std::string& text)
{
    return waitUntil("ended with \"" + text + "\"",
                     [&](const std::string& shown) { return shown.ends_with(text); });
}

} // namespace testing_support
