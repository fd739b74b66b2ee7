// host/Settings.h
// The machine settings the user gives through the environment.
#pragma once

#include "host/DisplaySettings.h"
#include "pc/Machine.h"

#include <string>

namespace host {

/// Applies the machine settings to `config`: QUARVIX_BOARD=et4000 (in any
/// case) gives an ET-4000 board without a VESA BIOS; vesa, nothing, or a
/// value that readDisplaySettings reports, the default board with VESA.
/// COMSPEC names the command processor that carries out DESCRIBE; without it
/// the machine's own does.
void applyMachineSettings(pc::MachineConfig& config, const Environment& environment);

/// The line for standard error when the run asks for the monochrome report
/// (`reportAsked`: /MONO on a run that views pictures) and the settings give
/// the PC no monochrome screen to show it on; empty otherwise.
std::string monoReportAdvice(bool reportAsked, const DisplaySettings& settings);

} // namespace host
