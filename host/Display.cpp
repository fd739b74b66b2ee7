// host/Display.cpp
// The inline terminal display and the plain-text transcript.
#include "host/Display.h"

#include "host/Transcript.h"
#include "host/Tty.h"

#include <algorithm>
#include <exception>
#include <unistd.h>
#include <vector>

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
    if (std::chrono::steady_clock::now() - lastPresent_ >= PresentInterval)
        present(machine);
}

void TerminalDisplay::keyboardWait(pc::Machine& machine)
{
    // Ctrl-C ends the process from inside the wait, so the program never
    // blanks its prompt: the final screen does that, as the key would have.
    struct PromptEraser {
        TerminalDisplay& display;
        int row;
        int unwinding = std::uncaught_exceptions();
        ~PromptEraser()
        {
            if (std::uncaught_exceptions() > unwinding)
                display.interruptedRow_ = row;
        }
    } eraser{*this, machine.board().mode().graphics ? -1 : int(machine.cursorRow())};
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
    if (out_.size() >= FlushBytes || now - lastPresent_ >= PresentInterval) {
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
    const std::span<const uint8_t> cells = machine.colourTextBytes();
    const size_t rowBytes = size_t(machine.columns()) * 2;
    const size_t start = size_t(interruptedRow_) * rowBytes;
    if (interruptedRow_ >= 0 && start + rowBytes <= cells.size()) {
        std::vector<uint8_t> screen(cells.begin(), cells.end());
        std::fill_n(screen.begin() + std::ptrdiff_t(start), rowBytes, uint8_t(0));
        renderer_.finish(screen, 0, uint8_t(interruptedRow_), out_);
    } else {
        renderer_.finish(cells, machine.cursorColumn(), machine.cursorRow(), out_);
    }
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
