// colour/MatcherKernels.cpp
// Byte distances of palette colours from a key or a box of keys, and keys of
// pixels: plain loops, and the same sixteen or thirty-two values at a time.
#include "colour/MatcherKernels.h"
#include "base/VectorLoop.h"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// Finds how far palette entries lie from one key or from a box of keys, and packs pixels into
// keys. Each way of measuring makes two passes: the first stores the capped distances and finds
// the smallest, the second reads them back to build the masks, so `distances` must be writable
// even for a caller that wants only the masks. The box ways repeat this for each key.
// distanceMeasures and keyWays build their tables once, and the header's inline wrappers call the
// last entry. The ways must agree bit for bit, because the processor decides which one runs.
void keysOfPixelsPlainly(const uint8_t* pixels, uint32_t* keys, uint32_t count)
{
    // The low two bits of each channel are dropped. Bytes 0x44, 0x88, 0xCC become 0x11, 0x22, 0x33
    // and pack to 0x11000 | 0x880 | 0x33 = 0x118B3.
    for (uint32_t i = 0; i < count; ++i)
        keys[i] = uint32_t(pixels[3 * i] >> 2) << 12 | uint32_t(pixels[3 * i + 1] >> 2) << 6 |
                  uint32_t(pixels[3 * i + 2] >> 2);
}

// The reference the vector ways have to match. The sum is taken in full width, up to 3 * 255 =
// 765, and only then capped, which gives the same byte as adding with saturation. A `count` of 0
// returns 255 and writes nothing.
uint8_t measureDistancesPlainly(const uint8_t* greens, const uint8_t* reds, const uint8_t* blues,
                                uint32_t count, uint8_t green, uint8_t red, uint8_t blue,
                                uint8_t* distances, uint32_t* nearest)
{
    uint8_t best = 255;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned sum = unsigned(std::abs(greens[i] - green) + std::abs(reds[i] - red) +
                                      std::abs(blues[i] - blue));
        distances[i] = uint8_t(std::min(sum, 255u));
        best = std::min(best, distances[i]);
    }
    // The masks need a pass of their own, since `best` is final only after the last entry. With
    // distances 7, 3, 9, 3 at the start of a block and `best` 3, bits 1 and 3 are set, giving
    // 0b1010 for those four. A block with no entry at `best` gets a zero mask.
    for (uint32_t block = 0; block < count; block += DistanceBlock) {
        uint32_t mask = 0;
        for (uint32_t j = 0; j < DistanceBlock; ++j)
            mask |= uint32_t(distances[block + j] == best) << j;
        nearest[block / DistanceBlock] = mask;
    }
    return best;
}

namespace {

#if defined(__SSE2__)
uint8_t measureSse2(const uint8_t* greens, const uint8_t* reds, const uint8_t* blues,
                    uint32_t count, uint8_t green, uint8_t red, uint8_t blue, uint8_t* distances,
                    uint32_t* nearest)
{
    const __m128i keyGreen = _mm_set1_epi8(char(green));
    const __m128i keyRed = _mm_set1_epi8(char(red));
    const __m128i keyBlue = _mm_set1_epi8(char(blue));
    // Absolute difference of unsigned bytes: saturating subtraction gives 0 in the direction that
    // would go negative, so OR keeps the other one. For 10 and 14 the two halves are 0 and 4,
    // giving 4.
    const auto difference = [](__m128i a, __m128i b) {
        return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
    };
    __m128i smallest = _mm_set1_epi8(char(0xFF));
    for (uint32_t at = 0; at < count; at += 16) {
        const auto load = [at](const uint8_t* plane) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane + at));
        };
        // Saturating adds stick at 255 once they reach it, so the order of the three channels does
        // not matter and the result equals the plain loop's min(sum, 255).
        const __m128i measured = _mm_adds_epu8(
            _mm_adds_epu8(difference(load(greens), keyGreen), difference(load(reds), keyRed)),
            difference(load(blues), keyBlue));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(distances + at), measured);
        smallest = _mm_min_epu8(smallest, measured);
    }
    // The smallest of the 16 columns, halving them four times.
    smallest = _mm_min_epu8(smallest, _mm_srli_si128(smallest, 8));
    smallest = _mm_min_epu8(smallest, _mm_srli_si128(smallest, 4));
    smallest = _mm_min_epu8(smallest, _mm_srli_si128(smallest, 2));
    smallest = _mm_min_epu8(smallest, _mm_srli_si128(smallest, 1));
    // Only the lowest byte holds the minimum. The shifts above brought zeros into the upper bytes,
    // so the cast must discard the rest of the 32-bit value.
    const auto best = uint8_t(_mm_cvtsi128_si32(smallest));
    const __m128i wanted = _mm_set1_epi8(char(best));
    for (uint32_t block = 0; block < count; block += DistanceBlock) {
        // Compares 16 stored distances with the smallest and returns one bit for each, the entry
        // at `at` in bit 0.
        const auto equal = [&](uint32_t at) {
            const __m128i measured =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(distances + at));
            return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(measured, wanted)));
        };
        // A block of 32 entries spans two registers, so the second half's 16 bits move up to bits
        // 16-31. This relies on `count` being a multiple of DistanceBlock; otherwise the last
        // block would read distances the first loop never wrote.
        nearest[block / DistanceBlock] = equal(block) | equal(block + 16) << 16;
    }
    return best;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// NOTE: a lambda would not take the function's instruction set.
#define QUARVIX_WIDE __attribute__((target("avx2")))

// Distances of the 32 entries starting at the given pointers. The key channels arrive already
// spread over whole registers, so the caller's loop does not repeat that work.
QUARVIX_WIDE inline __m256i distancesOfBlock(const uint8_t* greens, const uint8_t* reds,
                                             const uint8_t* blues, __m256i green, __m256i red,
                                             __m256i blue)
{
    const __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(greens));
    const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(reds));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blues));
    // The larger byte minus the smaller is the absolute difference and cannot wrap below zero.
    const __m256i dg = _mm256_sub_epi8(_mm256_max_epu8(g, green), _mm256_min_epu8(g, green));
    const __m256i dr = _mm256_sub_epi8(_mm256_max_epu8(r, red), _mm256_min_epu8(r, red));
    const __m256i db = _mm256_sub_epi8(_mm256_max_epu8(b, blue), _mm256_min_epu8(b, blue));
    return _mm256_adds_epu8(_mm256_adds_epu8(dg, dr), db);
}

// Shared body of the single-key and box ways. It carries the same target attribute as both
// callers, which lets the compiler inline it into them.
QUARVIX_WIDE inline uint8_t measureOneAvx2(const uint8_t* greens, const uint8_t* reds,
                                           const uint8_t* blues, uint32_t count, uint8_t green,
                                           uint8_t red, uint8_t blue, uint8_t* distances,
                                           uint32_t* nearest)
{
    const __m256i keyGreen = _mm256_set1_epi8(char(green));
    const __m256i keyRed = _mm256_set1_epi8(char(red));
    const __m256i keyBlue = _mm256_set1_epi8(char(blue));
    __m256i smallest = _mm256_set1_epi8(char(0xFF));
    for (uint32_t block = 0; block < count; block += DistanceBlock) {
        const __m256i measured = distancesOfBlock(greens + block, reds + block, blues + block,
                                                  keyGreen, keyRed, keyBlue);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(distances + block), measured);
        smallest = _mm256_min_epu8(smallest, measured);
    }
    // Folds the upper 128 bits onto the lower, then halves 16 candidates to 8, 4, 2 and 1. As in
    // the SSE2 way, only the lowest byte is meaningful at the end.
    __m128i half =
        _mm_min_epu8(_mm256_castsi256_si128(smallest), _mm256_extracti128_si256(smallest, 1));
    half = _mm_min_epu8(half, _mm_srli_si128(half, 8));
    half = _mm_min_epu8(half, _mm_srli_si128(half, 4));
    half = _mm_min_epu8(half, _mm_srli_si128(half, 2));
    half = _mm_min_epu8(half, _mm_srli_si128(half, 1));
    const auto best = uint8_t(_mm_cvtsi128_si32(half));
    const __m256i wanted = _mm256_set1_epi8(char(best));
    for (uint32_t block = 0; block < count; block += DistanceBlock) {
        const __m256i measured =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(distances + block));
        // One register covers a whole block, so the 32 mask bits come out in entry order with no
        // joining of halves.
        nearest[block / DistanceBlock] =
            uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(measured, wanted)));
    }
    return best;
}

QUARVIX_WIDE uint8_t measureAvx2(const uint8_t* greens, const uint8_t* reds, const uint8_t* blues,
                                 uint32_t count, uint8_t green, uint8_t red, uint8_t blue,
                                 uint8_t* distances, uint32_t* nearest)
{
    return measureOneAvx2(greens, reds, blues, count, green, red, blue, distances, nearest);
}

// Has its own loops rather than using measureBoxByKey, because that template lacks the AVX2 target
// and so could not have the per-key work inlined into it.
QUARVIX_WIDE void measureBoxAvx2(const uint8_t* greens, const uint8_t* reds, const uint8_t* blues,
                                 uint32_t count, const uint8_t low[3], uint32_t side,
                                 uint8_t* distances, uint8_t* best, uint32_t* nearest)
{
    const uint32_t blocks = count / DistanceBlock;
    // `key` runs on across all three loops, so it must advance once for each innermost step. With
    // `side` 2 and `count` 64, `blocks` is 2, and the key at green + 1, red + 0, blue + 1 is
    // number 5, with its masks in nearest[10] and nearest[11].
    uint32_t key = 0;
    for (uint32_t green = low[0]; green < low[0] + side; ++green) {
        for (uint32_t red = low[1]; red < low[1] + side; ++red) {
            for (uint32_t blue = low[2]; blue < low[2] + side; ++blue, ++key)
                best[key] = measureOneAvx2(greens, reds, blues, count, uint8_t(green), uint8_t(red),
                                           uint8_t(blue), distances, nearest + key * blocks);
        }
    }
}
#endif

/// A box of keys measured one key at a time with `measure`.
template <MeasureDistances measure>
void measureBoxByKey(const uint8_t* greens, const uint8_t* reds, const uint8_t* blues,
                     uint32_t count, const uint8_t low[3], uint32_t side, uint8_t* distances,
                     uint8_t* best, uint32_t* nearest)
{
    const uint32_t blocks = count / DistanceBlock;
    uint32_t key = 0;
    // The counters are wider than a byte so that a box ending at 255 still terminates; low + side
    // must not exceed 256, or the casts below would wrap. Each key overwrites `distances`, which
    // ends up holding the last key's values.
    for (uint32_t green = low[0]; green < low[0] + side; ++green) {
        for (uint32_t red = low[1]; red < low[1] + side; ++red) {
            for (uint32_t blue = low[2]; blue < low[2] + side; ++blue, ++key)
                best[key] = measure(greens, reds, blues, count, uint8_t(green), uint8_t(red),
                                    uint8_t(blue), distances, nearest + key * blocks);
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
QUARVIX_WIDE void keysAvx2(const uint8_t* pixels, uint32_t* keys, uint32_t count)
{
    // Eight pixels, 24 bytes, at a time, read as 16 and 8 so as not to read
    // past the line: the low half of the register takes bytes 0-15, the high
    // half bytes 12-23, and each half puts its four pixels into one 32-bit
    // lane apiece, green in the low byte.
    const __m256i lanes = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                           1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const uint8_t* eight = pixels + 3 * i;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(eight));
        const __m128i rest = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(eight + 16));
        const __m256i read =
            _mm256_inserti128_si256(_mm256_castsi128_si256(low), _mm_alignr_epi8(rest, low, 12), 1);
        const __m256i pixel = _mm256_shuffle_epi8(read, lanes);
        // Each 32-bit lane now holds green in bits 0-7, red in 8-15 and blue in 16-23. Masking off
        // the low two bits and shifting does the plain loop's >> 2 and its placement in one step:
        // green moves from bits 2-7 to 12-17, red from 10-15 to 6-11, blue from 18-23 to 0-5. A
        // green of 0x44 gives 0x44 << 10, the same as 0x11 << 12.
        const __m256i green =
            _mm256_slli_epi32(_mm256_and_si256(pixel, _mm256_set1_epi32(0xFC)), 10);
        const __m256i red =
            _mm256_srli_epi32(_mm256_and_si256(pixel, _mm256_set1_epi32(0xFC00)), 4);
        const __m256i blue =
            _mm256_and_si256(_mm256_srli_epi32(pixel, 18), _mm256_set1_epi32(0x3F));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(keys + i),
                            _mm256_or_si256(_mm256_or_si256(green, red), blue));
    }
    // The remaining zero to seven pixels; for `count` 20 the loop stops at i = 16 and four are
    // left.
    keysOfPixelsPlainly(pixels + 3 * i, keys + i, count - i);
}
#endif

} // namespace

const DistanceMeasures& distanceMeasures()
{
    // A function-local static is initialised once, even when several threads make the first call.
    static const DistanceMeasures measures = [] {
        DistanceMeasures found;
        // The box entry is stored before `count` advances, so boxes[i] and ways[i] stay the same
        // method at the same index.
        found.boxes[found.count] = measureBoxByKey<measureDistancesPlainly>;
        found.ways[found.count++] = measureDistancesPlainly;
#if defined(__SSE2__)
        found.boxes[found.count] = measureBoxByKey<measureSse2>;
        found.ways[found.count++] = measureSse2;
#endif
#if defined(__x86_64__) && defined(__GNUC__)
        // Checked at run time because the AVX2 functions are compiled in even when the rest of the
        // build does not assume AVX2; calling one on a processor without it would be an illegal
        // instruction.
        if (__builtin_cpu_supports("avx2")) {
            found.boxes[found.count] = measureBoxAvx2;
            found.ways[found.count++] = measureAvx2;
        }
#endif
        // The plain loop is always entered, so count - 1 is a valid index.
        found.widest = found.ways[found.count - 1];
        found.widestBox = found.boxes[found.count - 1];
        return found;
    }();
    return measures;
}

namespace {

/// The nearest and farthest distances of a channel value from `low` to `high`.
inline void fromInterval(unsigned value, unsigned low, unsigned high, unsigned& nearest,
                         unsigned& farthest)
{
    // At most one of `below` and `above` is nonzero when low <= high, and both are 0 inside the
    // interval. For 10 to 17, a value of 5 adds 5 to `nearest` and 12 to `farthest`; a value of 12
    // adds 0 and 5.
    const unsigned below = value < low ? low - value : 0;
    const unsigned above = value > high ? value - high : 0;
    // Adds to the caller's totals instead of setting them, so they must start at zero for each
    // entry.
    nearest += below + above;
    const unsigned fromLow = value > low ? value - low : low - value;
    const unsigned fromHigh = value > high ? value - high : high - value;
    farthest += fromLow > fromHigh ? fromLow : fromHigh;
}

} // namespace

QUARVIX_VECTOR_LOOP void boxDistances(const uint8_t* greens, const uint8_t* reds,
                                      const uint8_t* blues, uint32_t count, const uint8_t low[3],
                                      const uint8_t high[3], uint8_t* nearest, uint8_t* farthest)
{
    // Copied to locals because the byte stores below could alias `low` and `high`, which would
    // force them to be read again for each entry.
    const unsigned lowGreen = low[0], lowRed = low[1], lowBlue = low[2];
    const unsigned highGreen = high[0], highRed = high[1], highBlue = high[2];
    for (uint32_t i = 0; i < count; ++i) {
        // The box's channels vary independently, so the nearest and farthest sums are the sums of
        // each channel's own extremes. Capping at 255 as the measuring ways do keeps the bounds
        // comparable with their distances.
        unsigned near = 0, far = 0;
        fromInterval(greens[i], lowGreen, highGreen, near, far);
        fromInterval(reds[i], lowRed, highRed, near, far);
        fromInterval(blues[i], lowBlue, highBlue, near, far);
        nearest[i] = uint8_t(near < 255 ? near : 255);
        farthest[i] = uint8_t(far < 255 ? far : 255);
    }
}

const KeyWays& keyWays()
{
    static const KeyWays found = [] {
        KeyWays ways;
        // There is no SSE2 way here, so without AVX2 the plain loop is also the widest.
        ways.ways[ways.count++] = keysOfPixelsPlainly;
#if defined(__x86_64__) && defined(__GNUC__)
        if (__builtin_cpu_supports("avx2"))
            ways.ways[ways.count++] = keysAvx2;
#endif
        ways.widest = ways.ways[ways.count - 1];
        return ways;
    }();
    return found;
}
