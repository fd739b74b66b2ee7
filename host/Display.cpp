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
    // In a graphics mode the picture host shows the board instead.
    if (machine.board().mode().graphics)
        return;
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
    std::string line;
    if (promptFd_ >= 0 && !machine.board().mode().graphics) {
        const size_t rowBytes = size_t(machine.columns()) * 2;
        const std::span<const uint8_t> cells = machine.colourTextBytes();
        const size_t start = size_t(machine.cursorRow()) * rowBytes;
        if (start + rowBytes <= cells.size())
            line = transcriptLine(cells.subspan(start, rowBytes));
    }
    if (line.empty()) {
        keys_.wait(machine);
        return;
    }
    tty::writeTo(promptFd_, "\r" + line);
    // The prompt goes away however the wait ends, Ctrl-C included, so that
    // the shell's prompt does not land behind it.
    struct PromptEraser {
        int fd;
        ~PromptEraser() { tty::writeTo(fd, "\r\x1b[K"); }
    } eraser{promptFd_};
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
}

} // namespace host
