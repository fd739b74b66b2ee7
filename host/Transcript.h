// host/Transcript.h
// The colour text screen as plain text, for standard output that is no
// terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace host {

/// One row of cells (character and attribute bytes) as a UTF-8 line: code
/// page 437 shown as Unicode, NUL as a space, trailing blanks removed, no
/// line feed.
std::string transcriptLine(std::span<const uint8_t> rowCells);

/// The rows of a screen of `columns` x `rows` cells from the top down to the
/// last row holding anything but blanks, each ended by a line feed; empty
/// when the whole screen is blank.
std::string transcriptScreen(std::span<const uint8_t> cells, uint8_t columns, uint8_t rows);

/// The last fatal message on a screen as one plain line: the text behind the
/// last "Fatal Error: " written in its blinking light red (8Ch), to the end
/// of its row and of the rows it ran on into; empty when there is none.
std::string fatalLine(std::span<const uint8_t> cells, uint8_t columns, uint8_t rows);

} // namespace host
