// host/Display.h
// What shows the machine to the user for one run: the terminal drawn inline,
// or a plain-text transcript.
#pragma once

#include "host/KeySource.h"
#include "host/ScreenRenderer.h"
#include "pc/Machine.h"

#include <chrono>
#include <string>

namespace host {

/// While the program draws, what it drew is shown at most this often: at a
/// keyboard poll once this much time has passed since the last presentation.
inline constexpr std::chrono::milliseconds PresentInterval{40};

/// A machine host that also has a last word when the run is over.
class Display : public pc::MachineHost {
public:
    /// The run ended: shows the final screen.
    virtual void finish(pc::Machine& machine) = 0;
};

/// The colour text screen drawn inline on the terminal on standard output.
/// Presents at most every PresentInterval while the program polls the
/// keyboard, fully whenever it waits for a key, before every scroll and at
/// the end. A wait that Ctrl-C ends leaves the row at the cursor (the
/// paging prompt) blank on the final screen.
class TerminalDisplay final : public Display {
public:
    static constexpr size_t FlushBytes = 16384;

    TerminalDisplay(const ScreenRenderer& renderer, KeySource& keys)
        : renderer_(renderer), keys_(keys)
    {
    }

    void keyboardPolled(pc::Machine& machine) override;
    void keyboardWait(pc::Machine& machine) override;
    void textScrolling(pc::Machine& machine, pc::TextScreen screen,
                       std::span<const uint8_t> topRow) override;
    void displayModeChanged(pc::Machine& machine) override;
    void finish(pc::Machine& machine) override;

private:
    void present(pc::Machine& machine);
    void flush();
    /// After a stop the terminal shows the shell's lines: everything is drawn again.
    void catchUpAfterResume();

    ScreenRenderer renderer_;
    KeySource& keys_;
    std::string out_;
    std::chrono::steady_clock::time_point lastPresent_;
    unsigned resumes_ = 0;
    int interruptedRow_ = -1; ///< the text row a wait ended by Ctrl-C left its prompt on
};

/// The colour text screen as plain text on standard output: every row that
/// scrolls off, then the final screen down to its last row with text. A
/// transcript has no pages: a wait in a text mode (the paging prompt) is
/// answered at once without taking a key, while the waits after pictures take
/// keys as usual. With `fatalToStandardError`, a fatal message on the final
/// screen is also written to standard error as one plain line.
class TranscriptDisplay final : public Display {
public:
    explicit TranscriptDisplay(KeySource& keys, bool fatalToStandardError = false)
        : keys_(keys), fatalToStandardError_(fatalToStandardError)
    {
    }

    void keyboardPolled(pc::Machine& machine) override { keys_.poll(machine); }
    void keyboardWait(pc::Machine& machine) override;
    void textScrolling(pc::Machine& machine, pc::TextScreen screen,
                       std::span<const uint8_t> topRow) override;
    void finish(pc::Machine& machine) override;

private:
    KeySource& keys_;
    bool fatalToStandardError_;
};

} // namespace host
