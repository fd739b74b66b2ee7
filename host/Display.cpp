// host/Display.cpp
// The inline terminal display and the plain-text transcript.
#include "host/Display.h"

#include "host/Transcript.h"
#include "host/Tty.h"

#include <unistd.h>

namespace host {

void TerminalDisplay::flush()
{
    if (out_.empty())
        return;
    tty::writeOut(out_);
    out_.clear();
}

void TerminalDisplay::catchUpAfterResume()
{
    if (resumes_ == tty::resumeCount())
        return;
    resumes_ = tty::resumeCount();
    renderer_.invalidate();
}

void TerminalDisplay::present(pc::Machine& machine)
{
    // In a graphics mode the picture host shows the board instead.
    if (machine.board().mode().graphics)
        return;
    catchUpAfterResume();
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
    // A wait that a stop and continue ended is taken up again once the
    // screen is drawn anew.
    for (;;) {
        present(machine);
        const unsigned resumes = tty::resumeCount();
        keys_.wait(machine);
        if (machine.keysQueued() || tty::resumeCount() == resumes)
            return;
    }
}

void TerminalDisplay::textScrolling(pc::Machine& machine, pc::TextScreen screen,
                                    std::span<const uint8_t>)
{
    // The secondary monochrome screen has no view on the terminal.
    if (screen != pc::TextScreen::Colour)
        return;
    if (!machine.board().mode().graphics)
        catchUpAfterResume();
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
    // The picture host shows graphics modes on the alternate screen; the
    // inline text is untouched meanwhile.
}

void TerminalDisplay::finish(pc::Machine& machine)
{
    renderer_.finish(machine.colourTextBytes(), machine.cursorColumn(), machine.cursorRow(), out_);
    flush();
}

void TranscriptDisplay::keyboardWait(pc::Machine& machine)
{
    // NOTE: output that goes to a file or a pipe is not read page by page,
    // and a pager behind it needs the keyboard itself: the prompt goes on
    // as if a key had been pressed (the machine answers with Enter).
    if (!machine.board().mode().graphics)
        return;
    keys_.wait(machine);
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
    if (!fatalToStandardError_)
        return;
    const std::string fatal =
        fatalLine(machine.colourTextBytes(), machine.columns(), machine.rows());
    if (!fatal.empty())
        tty::writeTo(STDERR_FILENO, "quarvix: " + fatal + "\n");
}

} // namespace host
