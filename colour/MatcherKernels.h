// colour/MatcherKernels.h
// The palette matcher's loops over many values at once: distances of palette
// colours from a key or a box of keys, a byte each, and the keys of a line of
// pixels, with the widest vectors the processor has.
#pragma once

#include <cstdint>

/// Entries measured at a time; the planes hold a whole number of blocks.
inline constexpr uint32_t DistanceBlock = 32;

/// Measures `count` entries (a multiple of DistanceBlock), given as planes
/// of greens, reds and blues, against a key: the sum of the three absolute
/// differences of each, stopping at 255, into `distances`. Returns the
/// smallest distance, and sets bit j of `nearest[b]` when entry
/// b * DistanceBlock + j lies at it.
using MeasureDistances = uint8_t (*)(const uint8_t* greens, const uint8_t* reds,
                                     const uint8_t* blues, uint32_t count, uint8_t green,
                                     uint8_t red, uint8_t blue, uint8_t* distances,
                                     uint32_t* nearest);

/// The plain loop; any processor.
uint8_t measureDistancesPlainly(const uint8_t* greens, const uint8_t* reds, const uint8_t* blues,
                                uint32_t count, uint8_t green, uint8_t red, uint8_t blue,
                                uint8_t* distances, uint32_t* nearest);

/// Measures `count` entries as MeasureDistances does against each key of a
/// box of side x side x side keys from `low` (green slowest, blue fastest):
/// the k-th key's smallest distance into `best[k]`, its masks from
/// `nearest[k * count / DistanceBlock]`; `distances` is work space.
using MeasureBox = void (*)(const uint8_t* greens, const uint8_t* reds, const uint8_t* blues,
                            uint32_t count, const uint8_t low[3], uint32_t side, uint8_t* distances,
                            uint8_t* best, uint32_t* nearest);

/// The ways of measuring this processor runs, the plain loop first and the
/// widest last, for the tests to compare; `widest` is the one to use.
struct DistanceMeasures {
    MeasureDistances ways[3] = {};
    MeasureBox boxes[3] = {}; ///< the same ways, over a box of keys
    int count = 0;
    MeasureDistances widest = nullptr;
    MeasureBox widestBox = nullptr;
};
const DistanceMeasures& distanceMeasures();

/// The widest way over a box of keys, chosen once.
inline void nearestInBytesOverBox(const uint8_t* greens, const uint8_t* reds, const uint8_t* blues,
                                  uint32_t count, const uint8_t low[3], uint32_t side,
                                  uint8_t* distances, uint8_t* best, uint32_t* nearest)
{
    static const MeasureBox widest = distanceMeasures().widestBox;
    widest(greens, reds, blues, count, low, side, distances, best, nearest);
}

/// The widest way, chosen once.
inline uint8_t nearestInBytes(const uint8_t* greens, const uint8_t* reds, const uint8_t* blues,
                              uint32_t count, uint8_t green, uint8_t red, uint8_t blue,
                              uint8_t* distances, uint32_t* nearest)
{
    static const MeasureDistances widest = distanceMeasures().widest;
    return widest(greens, reds, blues, count, green, red, blue, distances, nearest);
}

/// The distances, in bytes stopping at 255, of `count` entries (given as
/// planes) from a box of keys, `low` to `high` in each of green, red and
/// blue: the nearest any key of the box can be to each (into `nearest`), and
/// the farthest (into `farthest`).
void boxDistances(const uint8_t* greens, const uint8_t* reds, const uint8_t* blues, uint32_t count,
                  const uint8_t low[3], const uint8_t high[3], uint8_t* nearest, uint8_t* farthest);

/// The keys of `count` 24-bit pixels (green, red, blue): their three 6-bit
/// channels, green << 12 | red << 6 | blue.
using KeysOfPixels = void (*)(const uint8_t* pixels, uint32_t* keys, uint32_t count);

/// The plain loop; any processor.
void keysOfPixelsPlainly(const uint8_t* pixels, uint32_t* keys, uint32_t count);

/// As DistanceMeasures, for the keys.
struct KeyWays {
    KeysOfPixels ways[2] = {};
    int count = 0;
    KeysOfPixels widest = nullptr;
};
const KeyWays& keyWays();

/// The widest way, chosen once.
inline void keysOfPixels(const uint8_t* pixels, uint32_t* keys, uint32_t count)
{
    static const KeysOfPixels widest = keyWays().widest;
    widest(pixels, keys, count);
}
