// host/Settings.h
// The machine settings the user gives through the environment.
#pragma once

#include "host/DisplaySettings.h"
#include "pc/Machine.h"

namespace host {

/// Applies the machine settings to `config`: QUARVIX_BOARD=et4000 (in any
/// case) gives an ET-4000 board without a VESA BIOS; anything else, or
/// nothing, the default board with VESA. COMSPEC names the command processor
/// that carries out DESCRIBE; without it the machine's own does.
void applyMachineSettings(pc::MachineConfig& config, const Environment& environment);

} // namespace host
