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
/// specification, even one that begins with "/" or "-". A word that begins
/// with "/" is a path, not an option, when it holds a second "/" before any
/// ":" or when `exists` (if given) says it names something. Never fails.
void parseCommandLine(Options& options, std::span<const std::string> arguments,
                      const PathExists& exists = {});

/// The value of an upper-cased option word: what follows its first ":", or
/// nothing when the word has no colon.
std::optional<std::string_view> optionValue(std::string_view word);
