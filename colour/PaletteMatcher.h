// colour/PaletteMatcher.h
// Nearest palette colour for a true colour: exact match first, then a full
// scan whose answer moves to the head of the list.
#pragma once

#include "colour/BlockList.h"

#include <cstdint>

/// The 5-byte block of one palette colour: 6-bit green, red, blue, then the
/// palette index as a little-endian word.
struct PaletteEntry {
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t blue = 0;
    uint8_t indexLow = 0;
    uint8_t indexHigh = 0;
};

class PaletteMatcher : public BlockList {
public:
    /// Replaces the list with `count` colours of `palette` (3 bytes each,
    /// green, red, blue) in palette order.
    void load(const uint8_t* palette, uint16_t count);
    /// Index nearest to an 8-bit colour; 0 when the matcher is empty.
    uint8_t nearest24(uint8_t green, uint8_t red, uint8_t blue);
    /// Index nearest to a 15-bit colour word (bit 15 ignored); 0 when empty.
    uint8_t nearest15(uint16_t colour);
    uint16_t colorCount() const { return colorCount_; }

private:
    uint8_t nearest(const uint8_t key[3]);

    uint16_t colorCount_ = 0;
    PaletteEntry scratch_;
};
