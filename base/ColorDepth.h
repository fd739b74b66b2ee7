// base/ColorDepth.h
// The colour code every part of the program shares: the three pixel forms,
// or the colour count of a format that is only identified.
#pragma once

#include <cstdint>

/// A 16-bit signed colour code: 256, -1 and -2 are the three pixel forms;
/// other values are colour counts of formats that are only identified.
using ColorDepth = int16_t;
inline constexpr ColorDepth Depth8 = 256; ///< one palette index byte per pixel
inline constexpr ColorDepth Depth15 =
    -1; ///< 16-bit little-endian word, red 10-14, green 5-9, blue 0-4
inline constexpr ColorDepth Depth24 = -2; ///< 3 bytes: green, red, blue
