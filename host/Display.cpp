// host/Display.cpp
// The inline terminal display and the plain-text transcript.
#include "host/Display.h"

#include "host/Transcript.h"
#include "host/Tty.h"

namespace host {

void TerminalDisplay::flush()
{
    if (out_.empty())
        return;
    tty::writeOut(out_);
    out_.clear();
}

void TerminalDisplay::present(pc::Machine& machine)
{
    // FIXME: in a graphics mode the colour text screen is not what the user
    // should see; the graphics screen has no view yet.
    renderer_.present(machine.colourTextBytes(), machine.cursorColumn(), machine.cursorRow(), out_);
    flush();
    lastPresent_ = std::chrono::steady_clock::now();
}

void TerminalDisplay::keyboardPolled(pc::Machine& machine)
{
    keys_.poll(machine);
    if (std::chrono::steady_clock::now() - lastPresent_ >=
        std::chrono::milliseconds(PresentIntervalMs))
        present(machine);
}

void TerminalDisplay::keyboardWait(pc::Machine& machine)
{
    present(machine);
    keys_.wait(machine);
}

void TerminalDisplay::textScrolling(pc::Machine& machine, pc::TextScreen screen,
                                    std::span<const uint8_t>)
{
    // The secondary monochrome screen has no view on the terminal.
    if (screen != pc::TextScreen::Colour)
        return;
    renderer_.scrollUp(machine.colourTextBytes(), out_);
    // Scrolling comes in bursts (a long list): the output is gathered and
    // written at the bounded rate, or when it grows large.
    const auto now = std::chrono::steady_clock::now();
    if (out_.size() >= FlushBytes ||
        now - lastPresent_ >= std::chrono::milliseconds(PresentIntervalMs)) {
        flush();
        lastPresent_ = now;
    }
}

void TerminalDisplay::displayModeChanged(pc::Machine&)
{
    // FIXME: a graphics mode is to be shown on the alternate screen
    // (tty::enterAlternateScreen), and leaving it returns to the inline text.
}

void TerminalDisplay::finish(pc::Machine& machine)
{
    renderer_.finish(machine.colourTextBytes(), machine.cursorColumn(), machine.cursorRow(), out_);
    flush();
}

void TranscriptDisplay::textScrolling(pc::Machine&, pc::TextScreen screen,
                                      std::span<const uint8_t> topRow)
{
    if (screen != pc::TextScreen::Colour)
        return;
    tty::writeOut(transcriptLine(topRow) + '\n');
}

void TranscriptDisplay::finish(pc::Machine& machine)
{
    tty::writeOut(transcriptScreen(machine.colourTextBytes(), machine.columns(), machine.rows()));
}

} // namespace host
