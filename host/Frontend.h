// host/Frontend.h
// One run on the host: looks at the terminal, sizes the machine for it, shows
// the machine and feeds it keys, and puts the terminal back afterwards.
#pragma once

#include "host/Display.h"
#include "host/KeySource.h"
#include "host/Settings.h"
#include "pc/Machine.h"

#include <memory>

namespace host {

/// Standard output a terminal whose TERM is set and not "dumb": the colour
/// text screen is drawn on it inline, sized like the terminal, the cursor
/// starting where the terminal's is, in the colours the environment allows
/// (none with NO_COLOR). Otherwise a plain-text transcript of an 80 x 25 screen with the cursor at
/// the top left. Standard input a terminal: keys from its keyboard in raw
/// mode; otherwise a script of keys.
class Frontend {
public:
    /// Looks at standard input and output, puts a keyboard terminal into raw
    /// mode and asks a terminal on both ends where its cursor is.
    explicit Frontend(const Environment& environment);
    /// Restores the terminal.
    ~Frontend();
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    /// The configuration of the machine to run on.
    const pc::MachineConfig& machineConfig() const { return config_; }
    /// What shows the machine's text screens and feeds it keys: the host to
    /// give the machine, or to wrap in one that also shows its pictures.
    pc::MachineHost& display() { return *display_; }
    /// The run is over: shows the final screen and restores the terminal.
    void finish(pc::Machine& machine);

private:
    pc::MachineConfig config_;
    std::unique_ptr<KeySource> keys_;
    std::unique_ptr<Display> display_;
};

} // namespace host
