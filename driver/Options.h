// driver/Options.h
// The parser of the command line into the settings of one run.
#pragma once

#include "base/Options.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Whether a path, as typed, names an existing file or folder.
using PathExists = std::function<bool(std::string_view path)>;

/// Fills `options` from the arguments; entry 0 (the program's name) is
/// skipped and a later argument overrides an earlier one. "--help" asks for
/// help and "--version" for the version; after "--" every argument is a file
/// specification, even one that begins with "/" or "-". Every slash option
/// has a long spelling that acts as it ("--mode=c" as "/MODE:c", "--no-pause"
/// as "/PAUSE:-"); any other word that begins with "--", or a long option
/// that needs a value and has none, sets `commandLineError`. A word that begins
/// with "/" is a path, not an option, when it holds a second "/" before any
/// ":" or when `exists` (if given) says it names something. Never fails.
void parseCommandLine(Options& options, std::span<const std::string> arguments,
                      const PathExists& exists = {});

/// One long spelling and the slash option it stands for, for the help.
struct LongSpelling {
    std::string spelling; ///< "--mode=<x>", "--pause, --no-pause"
    std::string meaning;  ///< "/MODE:x", "/PAUSE, /PAUSE:-"
};

/// The long spellings in the order the help shows them.
std::vector<LongSpelling> longSpellings();

/// The lines that report `options.commandLineError` on standard error, each
/// ended by a line feed; empty when there is no error.
std::string commandLineErrorText(const Options& options);

/// The value of an upper-cased option word: what follows its first ":", or
/// nothing when the word has no colon.
std::optional<std::string_view> optionValue(std::string_view word);
