// tests/support/Tmux.h
// A terminal for end-to-end tests: a tmux server of the test's own with one
// 80 x 25 pane running a plain shell, typed into and read back.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace testing_support {

/// One tmux server on a socket of its own, with one 80 x 25 pane running `sh`
/// with the prompt "$ " and no COLORTERM, in `directory` (the test's own
/// working directory when empty). The server and its socket go with
/// the object. Check haveProgram("tmux") before making one.
///
/// Every wait polls the screen until its condition holds or a generous
/// deadline passes, and a failed wait says what the screen showed: a loaded
/// machine makes each step slow, never out of order.
class TmuxPane {
public:
    /// How long a wait goes on before it fails.
    static constexpr std::chrono::seconds Deadline{60};

    /// Starts the server; ready() says whether its shell came up.
    explicit TmuxPane(const std::string& directory = "");
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    /// Succeeds once the shell's first prompt shows, alone at the top of an
    /// empty screen; the message of a failure has what tmux said and what the
    /// screen showed.
    testing::AssertionResult ready();

    /// Runs a tmux command (its arguments as shell text) against this server
    /// and returns its output.
    std::string tmux(const std::string& arguments);
    /// Types `line` literally, then Enter.
    void type(const std::string& line);
    /// Sends one key by its tmux name ("Escape", "C-c").
    void key(const std::string& name);
    /// The visible screen, a line per row; with colours as SGR sequences when `colours`.
    std::string screen(bool colours = false);
    /// The scrollback and the screen.
    std::string history();
    /// A tmux format ("#{alternate_on}") expanded for the pane, trailing newlines removed.
    std::string show(const std::string& format);
    /// Waits until the screen shows `text` somewhere. Typed text is echoed
    /// at once, so `text` must be something only the command's output holds.
    testing::AssertionResult waitFor(const std::string& text);
    /// Waits until the screen, trailing blank lines removed, is exactly `text`.
    testing::AssertionResult waitForScreen(const std::string& text);
    /// Waits until the screen ends with `text`, trailing blank lines kept.
    testing::AssertionResult waitForEnding(const std::string& text);

private:
    /// Waits until `holds` is true of the screen; `what` describes it for the failure message.
    template <typename Holds>
    testing::AssertionResult waitUntil(const std::string& what, Holds holds);

    std::string socket_;
    std::string socketPath_;
    std::string startError_;
};

} // namespace testing_support
