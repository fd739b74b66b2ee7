// driver/Options.h
// The parser of the command line into the settings of one run.
#pragma once

#include "base/Options.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Fills `options` from the arguments; entry 0 (the program's name) is
/// skipped and a later argument overrides an earlier one. "--help" asks for
/// help and "--version" for the version; after "--" every argument is a file
/// specification, even one that begins with "/" or "-". Never fails.
void parseCommandLine(Options& options, std::span<const std::string> arguments);

/// The value of an upper-cased option word: what follows its first ":", or
/// nothing when the word has no colon.
std::optional<std::string_view> optionValue(std::string_view word);
