// colour/PaletteMatcher.cpp
// The palette matcher: the list of palette entries in the order the queries
// leave it, and per-key answers that spare each query a walk of that list.
#include "colour/PaletteMatcher.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

static_assert(sizeof(PaletteEntry) == 5, "a palette entry is 5 bytes");

// A query answers what a walk of the list would, without the walk:
//
// - Exact match. A later entry of the same colour as an earlier one never
//   moves in front of it: being as far from every key as the earlier one, it
//   could only be chosen by a scan that met it first. So the first entry from
//   the head with a key's colour is always the lowest index of that colour.
// - Order of the list. Only the answers of nearest-colour scans move, each to
//   the head, so the list holds the moved entries, the most recently moved
//   first, then the others in palette order. Of two entries, the one nearer
//   the head has the larger Slot::moved, or both have 0 and it has the lower
//   index.
// - Nearest entries. Which entries lie at the smallest distance from a key
//   depends on the palette alone; the earlier queries only decide which of
//   them stands nearest the head. `scan` finds them once per key and load,
//   keeping each colour once by its lowest index (a later duplicate is never
//   the answer, as above), and each query picks the one nearest the head.
//   Distance 0 is the exact match, which is never a tie.

namespace {

constexpr uint32_t KeyCount = 1u << 18; ///< three 6-bit channels
constexpr uint32_t ScanBlock = 16;      ///< entries `scan` measures at a time

// An answer: Exact with index + 1 for the key's own colour (no move); index + 1
// for a single nearest entry; or Tied with the offset of its group in ties_.
constexpr uint32_t Exact = 1u << 31;
constexpr uint32_t Tied = 1u << 30;
constexpr uint32_t ValueMask = Tied - 1;

} // namespace

template <typename T> std::unique_ptr<T[]> PaletteMatcher::allocateArray(size_t count)
{
    std::unique_ptr<T[]> array(new (std::nothrow) T[count]());
    if (!array)
        allocationFailed();
    return array;
}

void PaletteMatcher::load(const uint8_t* palette, uint16_t count)
{
    // NOTE: every step leaves the tables true to the list, so that a failed
    // allocation part of the way through leaves a matcher of fewer entries.
    clearList();
    entries_ = 0;
    moves_ = 0;
    tiesUsed_ = 0;
    if (answersUsed_) {
        std::memset(answers_.get(), 0, KeyCount * sizeof answers_[0]);
        answersUsed_ = false;
    }
    if (count > capacity_) {
        const uint32_t capacity = (count + ScanBlock - 1) / ScanBlock * ScanBlock;
        capacity_ = 0;
        slots_ = allocateArray<Slot>(capacity);
        planes_ = allocateArray<uint8_t>(3 * capacity);
        distances_ = allocateArray<uint16_t>(capacity);
        candidates_ = allocateArray<uint16_t>(capacity);
        capacity_ = capacity;
    }
    // NOTE: 255 in every channel pads the last block of `scan`. Keys reach
    // 63 at most, so no byte lies farther from one: the padding is never
    // nearer than an entry.
    std::fill_n(planes_.get(), 3 * size_t(capacity_), uint8_t(255));
    uint8_t* greens = planes_.get();
    uint8_t* reds = greens + capacity_;
    uint8_t* blues = reds + capacity_;
    for (uint16_t i = 0; i < count; ++i) {
        scratch_.green = palette[3 * i];
        scratch_.red = palette[3 * i + 1];
        scratch_.blue = palette[3 * i + 2];
        scratch_.indexLow = uint8_t(i);
        scratch_.indexHigh = uint8_t(i >> 8);
        slots_[i].node = append(reinterpret_cast<const uint8_t*>(&scratch_), sizeof scratch_);
        slots_[i].moved = 0;
        greens[i] = scratch_.green;
        reds[i] = scratch_.red;
        blues[i] = scratch_.blue;
        entries_ = uint16_t(i + 1);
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
    if (entries_ == 0) {
        // NOTE: an empty matcher answers 0, the index the scan starts from.
        setCurrent(nullptr);
        return 0;
    }
    const uint32_t answer = answerFor(key);
    uint16_t index = 0;
    if (answer & Tied) {
        // The entry nearest the head: the latest moved, else the lowest index.
        const uint16_t* group = ties_.get() + (answer & ValueMask);
        index = group[1];
        for (uint32_t k = 2; k <= group[0]; ++k) {
            if (slots_[group[k]].moved > slots_[index].moved)
                index = group[k];
        }
    } else {
        index = uint16_t((answer & ValueMask) - 1);
    }
    Slot& slot = slots_[index];
    setCurrent(slot.node);
    if (!(answer & Exact)) {
        moveCurrentToFront();
        slot.moved = ++moves_;
    }
    return uint8_t(index);
}

uint32_t PaletteMatcher::answerFor(const uint8_t key[3])
{
    if (!answers_)
        answers_ = allocateArray<uint32_t>(KeyCount);
    uint32_t& answer = answers_[uint32_t(key[0]) << 12 | uint32_t(key[1]) << 6 | key[2]];
    if (answer == 0) {
        answer = scan(key);
        answersUsed_ = true;
    }
    return answer;
}

uint32_t PaletteMatcher::scan(const uint8_t key[3])
{
    // NOTE: the loops go by blocks of a fixed length, with no early exit, so
    // that the compiler measures several entries at once. The padding after
    // the last entry is never nearer than an entry (see load).
    const uint8_t* greens = planes_.get();
    const uint8_t* reds = greens + capacity_;
    const uint8_t* blues = reds + capacity_;
    const int green = key[0], red = key[1], blue = key[2];
    uint16_t* distances = distances_.get();
    uint16_t nearest[ScanBlock]; // the smallest distance in each column of blocks
    std::fill(std::begin(nearest), std::end(nearest), uint16_t(0xFFFF));
    for (uint32_t block = 0; block < entries_; block += ScanBlock) {
        uint16_t measured[ScanBlock];
        for (uint32_t j = 0; j < ScanBlock; ++j) {
            const uint32_t i = block + j;
            measured[j] = uint16_t(std::abs(greens[i] - green) + std::abs(reds[i] - red) +
                                   std::abs(blues[i] - blue));
            nearest[j] = std::min(nearest[j], measured[j]);
        }
        std::memcpy(distances + block, measured, sizeof measured);
    }
    const uint16_t best = *std::min_element(std::begin(nearest), std::end(nearest));

    // The entries at that distance, each colour once by its lowest index.
    uint32_t count = 0;
    for (uint32_t block = 0; block < entries_; block += ScanBlock) {
        uint16_t found = 0;
        for (uint32_t j = 0; j < ScanBlock; ++j)
            found |= distances[block + j] == best ? 0xFFFF : 0;
        if (found == 0)
            continue;
        for (uint32_t i = block; i < block + ScanBlock && i < entries_; ++i) {
            if (distances[i] != best)
                continue;
            bool repeated = false;
            for (uint32_t k = 0; k < count && !repeated; ++k) {
                const uint16_t c = candidates_[k];
                repeated = greens[c] == greens[i] && reds[c] == reds[i] && blues[c] == blues[i];
            }
            if (!repeated)
                candidates_[count++] = uint16_t(i);
        }
    }
    if (count == 1)
        return (best == 0 ? Exact : 0) | (uint32_t(candidates_[0]) + 1);
    return Tied | keepTies(count);
}

uint32_t PaletteMatcher::keepTies(uint32_t count)
{
    const uint32_t needed = tiesUsed_ + 1 + count;
    if (needed > ValueMask)
        allocationFailed();
    if (needed > tiesCapacity_) {
        const uint32_t capacity = std::max({needed, 2 * tiesCapacity_, 4096u});
        std::unique_ptr<uint16_t[]> grown = allocateArray<uint16_t>(capacity);
        if (tiesUsed_ != 0)
            std::memcpy(grown.get(), ties_.get(), tiesUsed_ * sizeof ties_[0]);
        ties_ = std::move(grown);
        tiesCapacity_ = capacity;
    }
    const uint32_t offset = tiesUsed_;
    ties_[offset] = uint16_t(count);
    std::memcpy(&ties_[offset + 1], candidates_.get(), count * sizeof candidates_[0]);
    tiesUsed_ = needed;
    return offset;
}
