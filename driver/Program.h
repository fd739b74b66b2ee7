// driver/Program.h
// The program's entry.
#pragma once

#include "pc/Pc.h"

#include <span>
#include <string>

/// Runs the program with its argument list (entry 0 is the program's name).
/// Never returns: every way out ends the process through pc.process.
[[noreturn]] void quarvixMain(pc::Pc& pc, std::span<const std::string> arguments);
