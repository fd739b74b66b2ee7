// host/Frontend.cpp
// One run on the host.
#include "host/Frontend.h"

#include "host/ScreenRenderer.h"
#include "host/Sgr.h"
#include "host/Tty.h"

#include <string>
#include <unistd.h>

namespace host {

Frontend::Frontend(const Environment& environment)
{
    const bool keyboard = tty::isTerminal(STDIN_FILENO) && tty::enterRawMode(STDIN_FILENO);
    if (keyboard)
        keys_ = std::make_unique<TerminalKeys>(STDIN_FILENO);
    else
        keys_ = std::make_unique<ScriptKeys>(STDIN_FILENO);

    if (tty::isTerminal(STDOUT_FILENO)) {
        unsigned columns = 0, rows = 0;
        if (!tty::size(STDOUT_FILENO, columns, rows)) {
            columns = 80;
            rows = 25;
        }
        emulatedSize(columns, rows, config_.columns, config_.rows);
        ScreenRenderer renderer(config_.columns, config_.rows, columns, rows,
                                colourDepthFor(environment("COLORTERM")));
        tty::beginOutput();
        unsigned cursorRow = 0, cursorColumn = 0;
        if (keyboard && tty::queryCursor(STDIN_FILENO, cursorRow, cursorColumn) && cursorRow > 0 &&
            cursorColumn > 0) {
            --cursorRow;
            --cursorColumn;
        } else {
            // Without an answer the cursor is taken down to the bottom row,
            // the one place that is sure.
            tty::writeOut("\r" + std::string(rows - 1, '\n'));
            cursorRow = rows - 1;
            cursorColumn = 0;
        }
        config_.cursorRow = renderer.emulatedRow(cursorRow);
        config_.cursorColumn = uint8_t(std::min(cursorColumn, unsigned(config_.columns - 1)));
        display_ = std::make_unique<TerminalDisplay>(renderer, *keys_);
    } else {
        // Keys still come from the terminal: the prompts the program waits
        // at are shown on it (through standard error) while the transcript
        // goes elsewhere.
        const bool watched = keyboard && tty::isTerminal(STDERR_FILENO);
        display_ = std::make_unique<TranscriptDisplay>(*keys_, watched ? STDERR_FILENO : -1);
    }
    applyMachineSettings(config_, environment);
}

Frontend::~Frontend()
{
    tty::restore();
}

void Frontend::attach(pc::Machine& machine)
{
    machine.setHost(display_.get());
}

void Frontend::finish(pc::Machine& machine)
{
    machine.setHost(nullptr);
    display_->finish(machine);
    tty::restore();
}

} // namespace host
