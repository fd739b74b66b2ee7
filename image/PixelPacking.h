// image/PixelPacking.h
// Whole lines of 24-bit pixels packed into 15-bit pixels, Targa pixels put
// into the 24-bit form, and the loops the compiler builds for several
// instruction sets.
#pragma once

#include <cstddef>
#include <cstdint>

// NOTE: the whole-line loops are plain enough for the compiler to vectorise,
// but only with byte shuffles that the x86-64 baseline lacks; GCC builds each
// once for each of a few instruction sets and picks one when the program
// starts.
// (Not under the sanitizers, whose run time does not meet such functions.)
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) &&                             \
    !defined(__SANITIZE_ADDRESS__)
#define QUARVIX_VECTOR_LOOP                                                                        \
    __attribute__((target_clones("avx2", "ssse3", "default"), optimize("O3")))
#else
#define QUARVIX_VECTOR_LOOP
#endif

/// Packs `count` 24-bit pixels (bytes green, red, blue) into 15-bit pixels,
/// little-endian words with the top five bits of red in bits 10-14, green in
/// 5-9 and blue in 0-4, bit 15 clear. `in` and `out` must not overlap.
void pack24To15(const uint8_t* in, uint8_t* out, size_t count);

/// Turns `count` pixels of 3 bytes blue, green, red (as Targa files hold them)
/// into 24-bit pixels, bytes green, red, blue. `in` and `out` must not overlap.
void targa24ToLine24(const uint8_t* in, uint8_t* out, size_t count);
