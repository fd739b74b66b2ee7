// text/ConversionBox.h
// The grey "Converting Files" box of the conversion job and where its value
// cells lie on the screen.
#pragma once

#include "text/TextConsole.h"

#include <cstdint>
#include <string>
#include <string_view>

/// A place on the colour screen, 0-based.
struct CellPosition {
    uint8_t column = 0;
    uint8_t row = 0;
};

/// The value cells of the box. The Destination value of each of the first
/// five rows starts `DestinationOffset` columns right of the recorded cell.
struct ConversionCells {
    static constexpr uint8_t DestinationOffset = 15;
    /// Cells a name takes in its column, one short of the next column.
    static constexpr uint8_t NameWidth = 14;
    /// The last cell of a name that was cut to fit shows this glyph (AFh, »).
    static constexpr char CutMark = char(0xAF);

    CellPosition belowCell;       ///< where writing goes on after the box
    CellPosition nameCell;        ///< Source value of the Name row
    CellPosition typeCell;        ///< Source value of the Type row
    CellPosition resolutionCell;  ///< Source value of the Resolution row
    CellPosition colorsCell;      ///< Source value of the Colors row
    CellPosition compressionCell; ///< Source value of the Compression row
    CellPosition currentLineCell; ///< value of the Current Line row
};

/// Draws the empty box from the console's position and records its cells,
/// corrected for any scrolling while it was drawn. Leaves the centring width
/// at 56 and the write position at `belowCell`.
void showConversionBox(TextConsole& console, ConversionCells& cells);

/// A file name as its cell of the box shows it: exactly `NameWidth` cells, a
/// shorter name padded with blanks (so that it covers a longer one before
/// it), a longer one cut to its first 13 bytes and `CutMark`.
std::string nameInBox(std::string_view name);
