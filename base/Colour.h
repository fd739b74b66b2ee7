// base/Colour.h
// The colour rules of the program and its board, each stated once: widening
// a 5-bit or 6-bit channel to 8 bits, and packing three 5-bit channels into
// a 15-bit pixel.
#pragma once

#include <cstdint>

/// A 5-bit channel as 8 bits, its top bits repeated below: (v << 3) | (v >> 2).
constexpr uint8_t widen5(unsigned v)
{
    return uint8_t((v << 3) | (v >> 2));
}

/// A 6-bit DAC channel as 8 bits: (v << 2) | (v >> 4).
constexpr uint8_t widen6(unsigned v)
{
    return uint8_t((v << 2) | (v >> 4));
}

/// The 15-bit pixel of three 5-bit channels, given green, red, blue as the
/// program keeps them: red in bits 10-14, green in 5-9, blue in 0-4. Wider
/// values are not cut: their high bits reach into the next field up.
constexpr uint16_t pack15(unsigned green, unsigned red, unsigned blue)
{
    return uint16_t(red << 10 | green << 5 | blue);
}

/// The 5-bit channels of a 15-bit pixel.
constexpr unsigned red15(unsigned pixel)
{
    return pixel >> 10 & 31;
}
constexpr unsigned green15(unsigned pixel)
{
    return pixel >> 5 & 31;
}
constexpr unsigned blue15(unsigned pixel)
{
    return pixel & 31;
}
