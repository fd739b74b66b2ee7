// tests/support/ConsoleRig.h
// A text console on a fresh headless machine, for tests of what the program
// writes on its screens.
#pragma once

#include "pc/Machine.h"
#include "text/ErrorReporter.h"
#include "text/TextConsole.h"

#include <cstdint>

namespace testing_support {

/// A machine built from `config`, its error reporter, and a console on it
/// already initialised on the colour screen.
struct ConsoleRig {
    explicit ConsoleRig(const pc::MachineConfig& config = {})
        : machine(config), reporter(machine.pc().process), console(machine.pc(), reporter)
    {
        console.init(pc::TextScreen::Colour);
    }

    /// The console's cursor column.
    uint8_t column()
    {
        uint8_t column = 0, row = 0;
        console.getPosition(column, row);
        return column;
    }
    /// The console's cursor row.
    uint8_t row()
    {
        uint8_t column = 0, row = 0;
        console.getPosition(column, row);
        return row;
    }

    pc::Machine machine;
    ErrorReporter reporter;
    TextConsole console;
};

} // namespace testing_support
