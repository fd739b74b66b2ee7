// host/KeySource.h
// Where the machine's keys come from: the terminal's keyboard, or a script of
// keys on standard input.
#pragma once

#include "host/KeyDecoder.h"
#include "pc/Machine.h"

#include <chrono>

namespace host {

/// Feeds keys into a machine's key queue.
class KeySource {
public:
    virtual ~KeySource() = default;
    /// Queues the keys already waiting, without blocking.
    virtual void poll(pc::Machine& machine) = 0;
    /// Blocks until at least one key is queued; queues none once input is
    /// exhausted (MachineHost::keyboardWait says how the wait is answered),
    /// nor when the run was stopped and continued meanwhile (the screen is to
    /// be drawn again before waiting on).
    virtual void wait(pc::Machine& machine) = 0;
};

/// Keys from a terminal in raw mode. Ctrl-C ends the program at once with
/// status 130 through the machine's process exit; Ctrl-Z stops it as the
/// shell's suspend key does (tty::suspend).
class TerminalKeys final : public KeySource {
public:
    /// How long the rest of an escape sequence may take before an ESC counts
    /// as the Escape key.
    static constexpr int EscapeWaitMs = 40;
    static constexpr uint8_t InterruptStatus = 130;

    explicit TerminalKeys(int fd) : fd_(fd) {}
    void poll(pc::Machine& machine) override;
    void wait(pc::Machine& machine) override;

private:
    /// Reads what is there, waiting up to `timeoutMs` (-1: for ever) for
    /// something; false when nothing came.
    bool readAvailable(int timeoutMs);
    void deliver(pc::Machine& machine, bool flush);

    int fd_;
    bool closed_ = false;
    KeyDecoder decoder_;
    std::chrono::steady_clock::time_point holdingSince_;
};

/// A script of keys: each byte of `fd` is typed, one per wait, as it is; a
/// key-status check finds nothing waiting.
class ScriptKeys final : public KeySource {
public:
    explicit ScriptKeys(int fd) : fd_(fd) {}
    void poll(pc::Machine&) override {}
    void wait(pc::Machine& machine) override;

private:
    int fd_;
    bool exhausted_ = false;
};

} // namespace host
