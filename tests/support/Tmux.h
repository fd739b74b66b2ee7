// tests/support/Tmux.h
// A terminal for end-to-end tests: a tmux server of the test's own with one
// 80 x 25 pane running a plain shell, typed into and read back.
#pragma once

#include <string>

namespace testing_support {

/// One tmux server on a socket of its own, with one 80 x 25 pane running `sh`
/// with the prompt "$ " and no COLORTERM. The server and its socket go with
/// the object. Check haveProgram("tmux") before making one.
class TmuxPane {
public:
    /// Starts the server and waits (a few seconds at most) for the prompt.
    TmuxPane();
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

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
    /// Waits (a few seconds at most) until the screen shows `text` somewhere.
    bool waitFor(const std::string& text);
    /// Waits (a few seconds at most) until the screen, trailing blank lines
    /// removed, is exactly `text`.
    bool waitForScreen(const std::string& text);

private:
    std::string socket_;
    std::string socketPath_;
};

} // namespace testing_support
