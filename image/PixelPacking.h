// image/PixelPacking.h
// Whole lines of 24-bit pixels packed into 15-bit pixels, Targa pixels put
// into the 24-bit form or packed straight into 15-bit pixels, and the loops
// built for several instruction sets.
#pragma once

#include "base/VectorLoop.h"

#include <cstddef>
#include <cstdint>
#include <span>

/// Packs `count` 24-bit pixels (bytes green, red, blue) into 15-bit pixels,
/// little-endian words with the top five bits of red in bits 10-14, green in
/// 5-9 and blue in 0-4, bit 15 clear. `in` and `out` must not overlap.
void pack24To15(const uint8_t* in, uint8_t* out, size_t count);

/// Turns `count` pixels of 3 bytes blue, green, red (as Targa files hold them)
/// into 24-bit pixels, bytes green, red, blue. `in` and `out` must not overlap.
void targa24ToLine24(const uint8_t* in, uint8_t* out, size_t count);

/// Packs `count` pixels of 3 bytes blue, green, red (as Targa files hold them)
/// into 15-bit pixels, as `targa24ToLine24` and then `pack24To15` would.
/// `in` and `out` must not overlap.
void targa24To15(const uint8_t* in, uint8_t* out, size_t count);

using PixelPacker = void (*)(const uint8_t* in, uint8_t* out, size_t count);
/// Every way of `targa24To15` that this processor runs, the plain loop first
/// and the one `targa24To15` takes last; all give the same pixels.
std::span<const PixelPacker> targa24To15Ways();
/// As `targa24To15Ways`, of `targa24ToLine24`.
std::span<const PixelPacker> targa24ToLine24Ways();
