// base/Options.h
// The command-line settings of one run, as plain data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The fourteen settings, in their order (every file specification given,
/// not only one), then what --version asks for. Flags are 0 (off) or 1 (on).
struct Options {
    uint8_t info = 0;
    uint8_t rle = 1;
    uint8_t convert = 0;
    int16_t colors = -1; ///< ColorDepth of converted files: 256 or -1
    /// Every file specification, upper-cased, in the order given; empty
    /// arguments name none.
    std::vector<std::string> fileSpecs;
    uint8_t pause = 1;
    uint8_t describe = 0;
    int16_t mode = 4;
    uint8_t paletteNumber = 0;
    uint8_t sound = 1;
    std::string paletteFile; ///< upper-cased; empty means none
    uint8_t help = 0;
    uint8_t clearScreen = 1; ///< each picture alone unless /CLS:-
    uint8_t monoInfo = 0;
    uint8_t version = 0;  ///< --version: the name, version and build date, no screen
    uint8_t longHelp = 0; ///< --help: the usage screen, then the long spellings
    /// What is wrong with the command line ("unknown option '--x'"), from the
    /// first word that is wrong; empty when nothing is. No job runs then.
    std::string commandLineError;
};
