// driver/Program.h
// The program's entry.
#pragma once

#include "driver/FileTable.h"
#include "pc/Pc.h"
#include "text/ErrorReporter.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

/// Runs the program with its argument list (entry 0 is the program's name).
/// Never returns: every way out ends the process through pc.process.
[[noreturn]] void quarvixMain(pc::Pc& pc, std::span<const std::string> arguments);

/// The first directory scan: how many ordinary files match `fileSpec`. Fatal
/// error 203 (MAIN, 104) when the directory could not be read for want of
/// descriptors or memory.
size_t countMatches(pc::Pc& pc, ErrorReporter& reporter, std::string_view fileSpec);

/// The second scan: a table of at most `count` entries in directory order,
/// drive and directory from `fileSpec` as typed, name and extension from each
/// match. Fatal error 203 (MAIN, 105) when the table cannot be had.
FileTable fillFileTable(pc::Pc& pc, ErrorReporter& reporter, std::string_view fileSpec,
                        size_t count);

/// The table of several specifications: the matches of each in the order
/// given, at most `count` entries. A file that an earlier specification
/// matched already, however spelled, keeps its first place and is not listed
/// again; files are one when they are one on the disk, so names that differ
/// only in case stay two.
FileTable fillFileTable(pc::Pc& pc, ErrorReporter& reporter, std::span<const std::string> fileSpecs,
                        size_t count);
