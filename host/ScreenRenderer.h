// host/ScreenRenderer.h
// Draws the emulated colour text screen inline on a terminal: only changed
// cells, real terminal scrolls, and a clean way out.
#pragma once

#include "host/Sgr.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host {

/// The emulated screen's size for a terminal of `terminalColumns` x
/// `terminalRows` cells: the terminal's size, but never less than 80 x 25
/// (what the program's screens are laid out for) and never more than 255 x
/// 255 (the BIOS keeps the size in bytes). A size of 0 (unknown) gives 80 x 25.
void emulatedSize(unsigned terminalColumns, unsigned terminalRows, uint8_t& columns, uint8_t& rows);

/// Turns successive states of a colour text screen (character and attribute
/// bytes, row after row) into terminal output. The terminal is assumed to
/// show, at first, the user's own content: cells still holding NUL with
/// attribute 0 are left alone until the program changes them.
///
/// The emulated screen's bottom row sits on the terminal's bottom row. When
/// the emulated screen has more rows than the terminal, its top rows are not
/// shown; columns beyond the terminal's width are not shown either. A screen
/// without rows or columns draws nothing.
class ScreenRenderer {
public:
    ScreenRenderer(uint8_t columns, uint8_t rows, unsigned terminalColumns, unsigned terminalRows,
                   TextColours depth);

    /// The emulated row that terminal row `terminalRow` (0-based) shows,
    /// clamped to the emulated screen: where the cursor starts.
    uint8_t emulatedRow(unsigned terminalRow) const;

    /// Appends to `out` what draws every changed cell of `cells` and places the
    /// terminal's cursor at the emulated cursor. Appends nothing when nothing
    /// changed.
    void present(std::span<const uint8_t> cells, uint8_t cursorColumn, uint8_t cursorRow,
                 std::string& out);

    /// The emulated screen is about to move up one row (`cells` still as before
    /// the move): appends what draws the pending changes and scrolls the
    /// terminal, so the top row goes to its scrollback.
    void scrollUp(std::span<const uint8_t> cells, std::string& out);

    /// The way out: draws what is pending and leaves the terminal's cursor at
    /// the start of a line at or below the emulated cursor, below every row of
    /// text under it, colours reset and the cursor shown.
    void finish(std::span<const uint8_t> cells, uint8_t cursorColumn, uint8_t cursorRow,
                std::string& out);

    /// Forgets what the terminal shows (it was cleared, for example after the
    /// alternate screen): the next present draws every cell.
    void invalidate();

private:
    bool visible(unsigned row) const;
    unsigned terminalRow(unsigned row) const { return unsigned(int(row) + rowOffset_); }
    void moveTo(unsigned terminalRow, unsigned terminalColumn, std::string& out);
    void drawChanges(std::span<const uint8_t> cells, std::string& out);
    void resetColours(std::string& out);

    uint8_t columns_;
    uint8_t rows_;
    unsigned terminalColumns_;
    unsigned terminalRows_;
    unsigned shownColumns_;
    int rowOffset_;                ///< terminal row of emulated row 0
    std::vector<std::string> sgr_; ///< per attribute
    std::vector<uint32_t> shown_;  ///< what the terminal shows: character | attribute << 8
    int colours_ = -1;             ///< attribute the terminal draws in; -1 reset
    bool knownPosition_ = false;   ///< where the terminal's cursor is, if known
    unsigned atRow_ = 0;
    unsigned atColumn_ = 0;
    bool cursorHidden_ = false;
    bool cursorPlaced_ = false; ///< the terminal's cursor sits at the emulated one
    unsigned cursorRow_ = 0;
    unsigned cursorColumn_ = 0;
};

} // namespace host
