// colour/PaletteMatcher.cpp
// The palette matcher: exact lookup, then a full scan by the sum of absolute
// channel differences whose answer moves to the head of the list.
#include "colour/PaletteMatcher.h"

static_assert(sizeof(PaletteEntry) == 5, "a palette entry is 5 bytes");

void PaletteMatcher::load(const uint8_t* palette, uint16_t count)
{
    clearList();
    for (uint16_t i = 0; i < count; ++i) {
        scratch_.green = palette[3 * i];
        scratch_.red = palette[3 * i + 1];
        scratch_.blue = palette[3 * i + 2];
        scratch_.indexLow = uint8_t(i);
        scratch_.indexHigh = uint8_t(i >> 8);
        append(reinterpret_cast<const uint8_t*>(&scratch_), sizeof scratch_);
    }
    colorCount_ = count;
}

uint8_t PaletteMatcher::nearest24(uint8_t green, uint8_t red, uint8_t blue)
{
    const uint8_t key[3] = {uint8_t(green >> 2), uint8_t(red >> 2), uint8_t(blue >> 2)};
    return nearest(key);
}

uint8_t PaletteMatcher::nearest15(uint16_t colour)
{
    const uint8_t key[3] = {uint8_t(((colour >> 5) & 31) * 2), uint8_t(((colour >> 10) & 31) * 2),
                            uint8_t((colour & 31) * 2)};
    return nearest(key);
}

uint8_t PaletteMatcher::nearest(const uint8_t key[3])
{
    if (BlockNode* exact = find(key, 3))
        return exact->data[3];

    // NOTE: an empty matcher answers 0, the index the scan starts from.
    uint16_t best = 65535;
    uint8_t result = 0;
    BlockNode* chosen = nullptr;
    for (BlockNode* node = rewind(); node; node = step()) {
        copyCurrent(reinterpret_cast<uint8_t*>(&scratch_));
        const auto difference = [](uint8_t a, uint8_t b) {
            return uint16_t(a > b ? a - b : b - a);
        };
        const uint16_t distance =
            uint16_t(difference(scratch_.green, key[0]) + difference(scratch_.red, key[1]) +
                     difference(scratch_.blue, key[2]));
        if (distance < best) {
            best = distance;
            result = scratch_.indexLow;
            chosen = node;
        }
    }
    setCurrent(chosen);
    moveCurrentToFront();
    return result;
}
