// host/Frontend.cpp
// One run on the host.
#include "host/Frontend.h"

#include "host/ScreenRenderer.h"
#include "host/Sgr.h"
#include "host/Tty.h"

#include <string>
#include <string_view>
#include <unistd.h>

namespace host {

Frontend::Frontend(const Environment& environment)
{
    const bool keyboard = tty::isTerminal(STDIN_FILENO) && tty::enterRawMode(STDIN_FILENO);
    if (keyboard)
        keys_ = std::make_unique<TerminalKeys>(STDIN_FILENO);
    else
        keys_ = std::make_unique<ScriptKeys>(STDIN_FILENO);

    // A terminal that cannot place the cursor (TERM=dumb, or no TERM at all)
    // gets the transcript like a file.
    const char* term = environment("TERM");
    const bool drawable = term && *term && std::string_view(term) != "dumb";
    if (tty::isTerminal(STDOUT_FILENO) && drawable) {
        unsigned columns = 0, rows = 0;
        if (!tty::size(STDOUT_FILENO, columns, rows)) {
            columns = 80;
            rows = 25;
        }
        emulatedSize(columns, rows, config_.columns, config_.rows);
        ScreenRenderer renderer(
            config_.columns, config_.rows, columns, rows,
            textColoursFor(environment("COLORTERM"), term, environment("NO_COLOR")));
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
        // A script reading the output learns from standard error why a run failed.
        display_ = std::make_unique<TranscriptDisplay>(*keys_, !tty::isTerminal(STDOUT_FILENO));
    }
    applyMachineSettings(config_, environment);
}

Frontend::~Frontend()
{
    tty::restore();
}

void Frontend::finish(pc::Machine& machine)
{
    machine.setHost(nullptr);
    display_->finish(machine);
    tty::restore();
}

} // namespace host
