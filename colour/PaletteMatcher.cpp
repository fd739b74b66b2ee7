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
// - Kept across loads. Since those nearest entries follow from the palette's
//   colours alone, the answers found for one palette serve every later
//   matcher loaded with the same colours (the next picture of a run, or a
//   palette file equal to an internal palette); each matcher keeps its own
//   list and history, which alone pick among ties.

namespace {

constexpr uint32_t KeyCount = 1u << 18; ///< three 6-bit channels
constexpr uint32_t ScanBlock = 16;      ///< entries `scan` measures at a time

// An answer: Exact with index + 1 for the key's own colour (no move); index + 1
// for a single nearest entry; or Tied with the offset of its group in Answers::ties.
constexpr uint32_t Exact = 1u << 31;
constexpr uint32_t Tied = 1u << 30;
constexpr uint32_t ValueMask = Tied - 1;

/// Answers of palettes used lately, most recent first: a run of pictures
/// comes back to the same palette, and each table takes 1 MiB and more.
constexpr size_t KeptPalettes = 4;

} // namespace

/// What a query finds for one palette, whatever the history of the list.
struct PaletteMatcher::Answers {
    uint16_t count = 0;                 ///< colours of the palette
    uint32_t capacity = 0;              ///< count rounded up to whole blocks of `scan`
    std::unique_ptr<uint8_t[]> colours; ///< the palette bytes, to recognise it
    std::unique_ptr<uint8_t[]> planes;  ///< capacity greens, reds, then blues
    /// Per key (green << 12 | red << 6 | blue): 0 until the key is first
    /// asked for, then what `scan` found.
    std::unique_ptr<uint32_t[]> byKey;
    /// Groups of equally near entries, each a count, then the palette
    /// indices in ascending order.
    std::unique_ptr<uint16_t[]> ties;
    uint32_t tiesUsed = 0;
    uint32_t tiesCapacity = 0;
};

std::shared_ptr<PaletteMatcher::Answers>* PaletteMatcher::keptAnswers()
{
    static std::shared_ptr<Answers> kept[KeptPalettes];
    return kept;
}

template <typename T> std::unique_ptr<T[]> PaletteMatcher::allocateArray(size_t count)
{
    std::unique_ptr<T[]> array(new (std::nothrow) T[count]());
    if (!array)
        list_.allocationFailed();
    return array;
}

std::shared_ptr<PaletteMatcher::Answers> PaletteMatcher::answersFor(const uint8_t* palette,
                                                                    uint16_t count)
{
    std::shared_ptr<Answers>* kept = keptAnswers();
    const size_t bytes = 3 * size_t(count);
    for (size_t i = 0; i < KeptPalettes && kept[i]; ++i) {
        if (kept[i]->count != count || std::memcmp(kept[i]->colours.get(), palette, bytes) != 0)
            continue;
        std::shared_ptr<Answers> found = kept[i];
        std::move_backward(kept, kept + i, kept + i + 1);
        kept[0] = found;
        return found;
    }
    auto answers = std::make_shared<Answers>();
    answers->count = count;
    answers->capacity = (count + ScanBlock - 1) / ScanBlock * ScanBlock;
    answers->colours = allocateArray<uint8_t>(bytes);
    std::memcpy(answers->colours.get(), palette, bytes);
    // NOTE: 255 in every channel pads the last block of `scan`. Keys reach
    // 63 at most, so no byte lies farther from one: the padding is never
    // nearer than an entry.
    answers->planes = allocateArray<uint8_t>(3 * size_t(answers->capacity));
    std::fill_n(answers->planes.get(), 3 * size_t(answers->capacity), uint8_t(255));
    uint8_t* greens = answers->planes.get();
    uint8_t* reds = greens + answers->capacity;
    uint8_t* blues = reds + answers->capacity;
    for (uint16_t i = 0; i < count; ++i) {
        greens[i] = palette[3 * i];
        reds[i] = palette[3 * i + 1];
        blues[i] = palette[3 * i + 2];
    }
    answers->byKey = allocateArray<uint32_t>(KeyCount);
    std::move_backward(kept, kept + KeptPalettes - 1, kept + KeptPalettes);
    kept[0] = answers;
    return answers;
}

void PaletteMatcher::load(const uint8_t* palette, uint16_t count)
{
    // NOTE: the answers take effect once every entry is in the list; until
    // then (a failed allocation part of the way through) the matcher answers
    // as an empty one.
    list_.clearList();
    answers_.reset();
    entries_ = 0;
    moves_ = 0;
    colorCount_ = 0;
    if (count == 0)
        return;
    std::shared_ptr<Answers> answers = answersFor(palette, count);
    if (count > capacity_) {
        const uint32_t capacity = answers->capacity;
        capacity_ = 0;
        slots_ = allocateArray<Slot>(capacity);
        distances_ = allocateArray<uint16_t>(capacity);
        candidates_ = allocateArray<uint16_t>(capacity);
        capacity_ = capacity;
    }
    for (uint16_t i = 0; i < count; ++i) {
        scratch_.green = palette[3 * i];
        scratch_.red = palette[3 * i + 1];
        scratch_.blue = palette[3 * i + 2];
        scratch_.indexLow = uint8_t(i);
        scratch_.indexHigh = uint8_t(i >> 8);
        slots_[i].node = list_.append(reinterpret_cast<const uint8_t*>(&scratch_), sizeof scratch_);
        slots_[i].moved = 0;
    }
    entries_ = count;
    colorCount_ = count;
    answers_ = std::move(answers);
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
    if (entries_ == 0 || !answers_) {
        // NOTE: an empty matcher answers 0, the index the scan starts from.
        list_.setCurrent(nullptr);
        return 0;
    }
    const uint32_t answer = answerFor(key);
    uint16_t index = 0;
    if (answer & Tied) {
        // The entry nearest the head: the latest moved, else the lowest index.
        const uint16_t* group = answers_->ties.get() + (answer & ValueMask);
        index = group[1];
        for (uint32_t k = 2; k <= group[0]; ++k) {
            if (slots_[group[k]].moved > slots_[index].moved)
                index = group[k];
        }
    } else {
        index = uint16_t((answer & ValueMask) - 1);
    }
    Slot& slot = slots_[index];
    list_.setCurrent(slot.node);
    if (!(answer & Exact)) {
        list_.moveCurrentToFront();
        slot.moved = ++moves_;
    }
    return uint8_t(index);
}

uint32_t PaletteMatcher::answerFor(const uint8_t key[3])
{
    uint32_t& answer = answers_->byKey[uint32_t(key[0]) << 12 | uint32_t(key[1]) << 6 | key[2]];
    if (answer == 0)
        answer = scan(key);
    return answer;
}

uint32_t PaletteMatcher::scan(const uint8_t key[3])
{
    // NOTE: the loops go by blocks of a fixed length, with no early exit, so
    // that the compiler measures several entries at once. The padding after
    // the last entry is never nearer than an entry (see load).
    const uint8_t* greens = answers_->planes.get();
    const uint8_t* reds = greens + answers_->capacity;
    const uint8_t* blues = reds + answers_->capacity;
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
    Answers& answers = *answers_;
    const uint32_t needed = answers.tiesUsed + 1 + count;
    if (needed > ValueMask)
        list_.allocationFailed();
    if (needed > answers.tiesCapacity) {
        const uint32_t capacity = std::max({needed, 2 * answers.tiesCapacity, 4096u});
        std::unique_ptr<uint16_t[]> grown = allocateArray<uint16_t>(capacity);
        if (answers.tiesUsed != 0)
            std::memcpy(grown.get(), answers.ties.get(), answers.tiesUsed * sizeof grown[0]);
        answers.ties = std::move(grown);
        answers.tiesCapacity = capacity;
    }
    const uint32_t offset = answers.tiesUsed;
    answers.ties[offset] = uint16_t(count);
    std::memcpy(&answers.ties[offset + 1], candidates_.get(), count * sizeof candidates_[0]);
    answers.tiesUsed = needed;
    return offset;
}
