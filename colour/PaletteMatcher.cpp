// colour/PaletteMatcher.cpp
// The palette matcher: the list of palette entries in the order the queries
// leave it, and per-key answers that spare each query a walk of that list.
#include "colour/PaletteMatcher.h"
#include "colour/MatcherKernels.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
//   the head has the larger `moved_`, or both have 0 and it has the lower
//   index. So the queries only stamp their answers, and the list itself is
//   put in that order when it is read.
// - Nearest entries. Which entries lie at the smallest distance from a key
//   depends on the palette alone; the earlier queries only decide which of
//   them stands nearest the head. `scan` finds them once per key and load,
//   keeping each colour once by its lowest index (a later duplicate is never
//   the answer, as above), and each query picks the one nearest the head.
//   Distance 0 is the exact match, which is never a tie.
// - Regions. The keys fall into regions of 8 x 8 x 8; only a few entries can
//   be nearest to some key of a region, and a scan measures those alone. The
//   first key of a region to be asked for has the whole region scanned.
// - Kept across loads. Since those nearest entries follow from the palette's
//   colours alone, the answers found for one palette serve every later
//   matcher loaded with the same colours (the next picture of a run, or a
//   palette file equal to an internal palette); each matcher keeps its own
//   list and history, which alone pick among ties.
// - Compact. An answer takes two bytes, and each group of tied entries is
//   kept once: the answers that a photo asks for stay in the processor's
//   caches.
// - Pairs. A line of pixels reads a second table, where the answers most
//   keys have (one nearest entry, or two tied ones, of a palette of at most
//   256 colours) take the same form, the key's own colour and larger
//   groups another; only the pixels whose kept answer differs from the one
//   before them are queried (see nearestLine24).

namespace {

constexpr uint32_t KeyCount = 1u << 18;       ///< three 6-bit channels
constexpr uint32_t ScanBlock = DistanceBlock; ///< entries `scan` measures at a time

// What `scan` finds: Exact with the index for the key's own colour (no move);
// the index of a single nearest entry; or Tied with the number of its group.
constexpr uint32_t Exact = 1u << 31;
constexpr uint32_t Tied = 1u << 30;
constexpr uint32_t ValueMask = Tied - 1;

/// A value of `Answers::pairs` for a key to be answered the longer way.
constexpr uint16_t NoPair = 0x0001;
/// The low byte of a value of `Answers::pairs` whose high byte is the index
/// of the key's own colour (below 255).
constexpr uint32_t ExactMark = 255;
/// Values of `Answers::pairs` for a group of more than two tied entries, all
/// below 256: group number g as the low byte GroupMark + g % GroupLow, the
/// high byte g / GroupLow (both as the low byte is above the high one).
constexpr uint32_t GroupMark = 128;
constexpr uint32_t GroupLow = ExactMark - GroupMark;
constexpr uint32_t GroupsInPairs = GroupLow * GroupMark;

/// Regions of keys, 8 x 8 x 8 each, that `scan` measures against the entries
/// that can be nearest to one of their keys only.
constexpr uint32_t RegionSide = 8;
constexpr uint32_t RegionCount = (64 / RegionSide) * (64 / RegionSide) * (64 / RegionSide);
constexpr uint32_t KeysInRegion = RegionSide * RegionSide * RegionSide;

/// The region of a key.
constexpr uint32_t regionNumber(uint32_t key)
{
    constexpr uint32_t side = 64 / RegionSide;
    return ((key >> 12) / RegionSide * side + (key >> 6 & 63) / RegionSide) * side +
           (key & 63) / RegionSide;
}

/// Answers of palettes used lately, most recent first: a run of pictures
/// comes back to the same palette, and each table takes 512 KiB and more.
constexpr size_t KeptPalettes = 4;

} // namespace

/// What a query finds for one palette, whatever the history of the list.
struct PaletteMatcher::Answers {
    uint16_t count = 0;                 ///< colours of the palette
    uint32_t capacity = 0;              ///< count rounded up to whole blocks of `scan`
    std::unique_ptr<uint8_t[]> colours; ///< the palette bytes, to recognise it
    /// capacity greens, reds, then blues; 255 in each for the padding and
    /// for an entry whose colour an earlier one has
    std::unique_ptr<uint8_t[]> planes;
    std::unique_ptr<uint8_t[]> repeats; ///< per entry, 1 when an earlier one has its colour
    /// Per key (green << 12 | red << 6 | blue): 0 until the key is first asked for, then what
    /// `scan` found, in the form `nearest` reads (see the header). An answer whose index or group
    /// number does not fit is not kept, and the key is scanned again.
    std::unique_ptr<uint16_t[]> byKey;
    /// Per key, as `byKey`, in the form a line of pixels reads: a single
    /// nearest entry `i` as i | i << 8, two tied entries `i` < `j` as
    /// i | j << 8 (all below 256). The low byte above the high one: the key's
    /// own colour (ExactMark), a larger group (GroupMark), or anything else,
    /// which sends the query the longer way.
    std::unique_ptr<uint16_t[]> pairs;
    /// Groups of equally near entries, each a count, then the palette
    /// indices in ascending order; every group once.
    std::unique_ptr<uint16_t[]> ties;
    uint32_t tiesUsed = 0;
    uint32_t tiesCapacity = 0;
    /// Where each group starts in `ties`, by group number.
    std::unique_ptr<uint32_t[]> groups;
    uint32_t groupCount = 0;
    uint32_t groupCapacity = 0;
    /// Open addressing over the groups: group number + 1, or 0 for a free
    /// place; a power of two of places, at most half of them used.
    std::unique_ptr<uint32_t[]> groupIndex;
    uint32_t groupIndexSize = 0;
    uint32_t lastGroup = 0; ///< the group `keepTies` gave last
    /// Per region of keys (see `regionOf`), the entries that can be nearest
    /// to one of its keys, once a key of it is scanned: `size` of them (a
    /// whole number of blocks of `scan`) from `start` of `regionEntries`,
    /// and their colours as planes from 3 * `start` of `regionPlanes`.
    Region regions[RegionCount]; ///< built, and every key scanned, at a region's first query
    std::unique_ptr<uint16_t[]> regionEntries;
    std::unique_ptr<uint8_t[]> regionPlanes;
    uint32_t regionsUsed = 0;
    uint32_t regionsCapacity = 0;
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
    // A later entry of an earlier one's colour is never an answer (see
    // above): it is marked, so that a scan meets each colour once.
    answers->repeats = allocateArray<uint8_t>(count);
    {
        std::unique_ptr<uint64_t[]> sorted = allocateArray<uint64_t>(count);
        for (uint32_t i = 0; i < count; ++i)
            sorted[i] =
                uint64_t(palette[3 * i] << 16 | palette[3 * i + 1] << 8 | palette[3 * i + 2])
                    << 16 |
                i;
        std::sort(sorted.get(), sorted.get() + count);
        for (uint32_t k = 1; k < count; ++k) {
            if (sorted[k] >> 16 == sorted[k - 1] >> 16)
                answers->repeats[sorted[k] & 0xFFFF] = 1;
        }
    }
    // NOTE: 255 in every channel pads the last block of `scan` and stands
    // in for the repeated colours. Keys reach 63 at most, so no byte lies
    // farther from one: in bytes, which stop at 255, the padding is never
    // nearer than an entry.
    answers->planes = allocateArray<uint8_t>(3 * size_t(answers->capacity));
    std::fill_n(answers->planes.get(), 3 * size_t(answers->capacity), uint8_t(255));
    uint8_t* greens = answers->planes.get();
    uint8_t* reds = greens + answers->capacity;
    uint8_t* blues = reds + answers->capacity;
    for (uint16_t i = 0; i < count; ++i) {
        if (answers->repeats[i] != 0)
            continue;
        greens[i] = palette[3 * i];
        reds[i] = palette[3 * i + 1];
        blues[i] = palette[3 * i + 2];
    }
    answers->byKey = allocateArray<uint16_t>(KeyCount);
    answers->pairs = allocateArray<uint16_t>(KeyCount);
    std::fill_n(answers->pairs.get(), KeyCount, NoPair);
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
    byKey_ = nullptr;
    entries_ = 0;
    moves_ = listMoves_ = 0;
    current_ = listCurrent_ = -1;
    head_ = -1;
    colorCount_ = 0;
    if (count == 0)
        return;
    std::shared_ptr<Answers> answers = answersFor(palette, count);
    if (count > capacity_) {
        const uint32_t capacity = answers->capacity;
        capacity_ = 0;
        nodes_ = allocateArray<BlockNode*>(capacity);
        moved_ = allocateArray<uint64_t>(capacity + 1); // and the slot of no entry
        distances_ = allocateArray<uint16_t>(capacity);
        byteDistances_ = allocateArray<uint8_t>(capacity);
        farthest_ = allocateArray<uint8_t>(capacity);
        nearestInBlock_ = allocateArray<uint32_t>(capacity / ScanBlock);
        regionBest_ = allocateArray<uint8_t>(KeysInRegion);
        regionNearest_ = allocateArray<uint32_t>(size_t(KeysInRegion) * (capacity / ScanBlock));
        candidates_ = allocateArray<uint16_t>(capacity);
        sorting_ = allocateArray<uint32_t>(capacity);
        capacity_ = capacity;
    }
    for (uint16_t i = 0; i < count; ++i) {
        scratch_.green = palette[3 * i];
        scratch_.red = palette[3 * i + 1];
        scratch_.blue = palette[3 * i + 2];
        scratch_.indexLow = uint8_t(i);
        scratch_.indexHigh = uint8_t(i >> 8);
        nodes_[i] = list_.append(reinterpret_cast<const uint8_t*>(&scratch_), sizeof scratch_);
        moved_[i] = 0;
    }
    // The last entry appended is current, in the list as here.
    current_ = listCurrent_ = count - 1;
    entries_ = count;
    colorCount_ = count;
    answers_ = std::move(answers);
    byKey_ = answers_->byKey.get();
}

uint8_t PaletteMatcher::nearestSlowly(uint32_t key, uint32_t answer)
{
    if (entries_ == 0 || !answers_) {
        // NOTE: an empty matcher answers 0, the index the scan starts from.
        current_ = -1;
        return 0;
    }
    if (answer == 0) {
        // NOTE: the first key of a region to be asked for has every key of
        // its region scanned: a picture asks for most keys near the ones it
        // asks for, and the region's entries serve them all.
        if (answers_->regions[regionNumber(key)].size == 0) {
            scanRegion(key);
            answer = byKey_[key];
        }
    }
    uint32_t kind = answer >> AnswerKindShift;
    uint32_t value = answer & AnswerValue;
    if (answer == 0) {
        // An answer that does not fit the table.
        const uint32_t found = scan(key);
        kind = found & Tied ? AnswerTied : found & Exact ? AnswerExact : AnswerSingle;
        value = found & ValueMask;
    }
    uint32_t index = value;
    if (kind == AnswerTied) {
        // The entry nearest the head.
        const uint16_t* group = answers_->ties.get() + answers_->groups[value];
        index = lastMovedOf(group + 1, group + 1 + group[0]);
    }
    if (kind != AnswerExact) {
        moved_[index] = ++moves_;
        head_ = int32_t(index);
    }
    current_ = int32_t(index);
    return uint8_t(index);
}

namespace {

/// Marks in `changes` (bit i of word i / 64) each of `count` kept pairs (at
/// most 256) that differs from the one before it, the first, and every one
/// to be answered the longer way: a query of the same kept pair as the one
/// before it has the same answer, and moves nothing the list does not
/// already show.
void findChanges(const uint16_t* found, uint32_t count, uint64_t* changes)
{
#if defined(__SSE2__)
    // Eight at a time, from an array with room for whole groups of eight.
    const __m128i longerWay = _mm_set1_epi16(short(NoPair));
    __m128i before = _mm_setzero_si128();
    for (uint32_t word = 0; word * 64 < count; ++word) {
        uint64_t bits = 0;
        for (uint32_t lane = 0; lane < 64 && word * 64 + lane < count; lane += 8) {
            const __m128i values =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(found + word * 64 + lane));
            const __m128i previous =
                _mm_or_si128(_mm_slli_si128(values, 2), _mm_srli_si128(before, 14));
            const __m128i same = _mm_andnot_si128(_mm_cmpeq_epi16(values, longerWay),
                                                  _mm_cmpeq_epi16(values, previous));
            bits |= uint64_t(~uint32_t(_mm_movemask_epi8(_mm_packs_epi16(same, same))) & 0xFFu)
                    << lane;
            before = values;
        }
        if (count - word * 64 < 64)
            bits &= (uint64_t(1) << (count - word * 64)) - 1;
        changes[word] = bits;
    }
#else
    for (uint32_t i = 0; i < count; ++i) {
        if (i == 0 || found[i] != found[i - 1] || found[i] == NoPair)
            changes[i / 64] |= uint64_t(1) << (i % 64);
    }
#endif
    changes[0] |= 1;
}

// NOTE: the choices of a query take no branch, which the processor could
// not foresee (a photo's pixels go from one case to the other at random);
// the compiler makes branches of plain conditions, and of masks too when it
// sees through them.

/// `index` becomes `value` when `value` is `head`.
inline void takeIfEqual(uint32_t& index, uint32_t value, uint32_t head)
{
#if defined(__x86_64__) && defined(__GNUC__)
    asm("cmpl %[head], %[value]\n\tcmovel %[value], %[index]"
        : [index] "+r"(index)
        : [value] "r"(value), [head] "r"(head)
        : "cc");
#else
    index = value == head ? value : index;
#endif
}

/// `move` becomes `stamp` when `index` is not `head`.
inline void takeIfDifferent(uint64_t& move, uint64_t stamp, uint32_t index, uint32_t head)
{
#if defined(__x86_64__) && defined(__GNUC__)
    asm("cmpl %[head], %[index]\n\tcmovneq %[stamp], %[move]"
        : [move] "+r"(move)
        : [stamp] "r"(stamp), [index] "r"(index), [head] "r"(head)
        : "cc");
#else
    move = index != head ? stamp : move;
#endif
}

/// Sets `chosen` from `from` to `end` to `index`, and up to 15 bytes after.
void fillRun(uint8_t* chosen, uint32_t from, uint32_t end, uint32_t index)
{
#if defined(__SSE2__)
    const __m128i answers = _mm_set1_epi8(char(index));
    for (uint32_t at = from; at < end; at += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(chosen + at), answers);
#else
    std::memset(chosen + from, int(index & 255), end - from);
#endif
}

} // namespace

void PaletteMatcher::nearestLine24(const uint8_t* __restrict pixels, uint8_t* __restrict indices,
                                   size_t count)
{
    if (!answers_) {
        for (size_t i = 0; i < count; ++i)
            indices[i] = nearest24(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]);
        return;
    }
    // NOTE: a piece of the line at a time: the keys of its pixels, their kept
    // pairs, then the queries in order, but only those whose kept pair
    // differs from the one before (a photo's neighbours mostly share theirs);
    // the others repeat the answer before them. The entry moved last, the
    // head of the list, is kept in a local with its move: it wins every tie
    // it is part of, and each query picks between it and the later moved of
    // its two entries without a branch. The move of the head is written as
    // it stops being the head (the slot past the entries takes the writes
    // while no entry has moved), so that the moves of the others are always
    // in `moved_`. The query at position i of a piece stamps its entry with
    // the moves before the piece + i + 1.
    constexpr uint32_t Piece = 256;
    alignas(16) uint32_t keys[Piece];
    alignas(16) uint16_t found[Piece];
    alignas(16) uint8_t chosen[Piece + 16];
    const uint16_t* pairs = answers_->pairs.get();
    uint64_t* moved = moved_.get();
    const uint32_t none = capacity_;
    uint32_t head = head_ < 0 ? none : uint32_t(head_);
    uint64_t headMove = moved[head];
    int32_t current = current_;
    for (size_t start = 0; start < count; start += Piece) {
        const auto length = uint32_t(std::min<size_t>(Piece, count - start));
        const uint8_t* piece = pixels + 3 * start;
        keysOfPixels(piece, keys, length);
#pragma GCC unroll 4
        for (uint32_t i = 0; i < length; ++i)
            found[i] = pairs[keys[i]];
        uint64_t changes[Piece / 64] = {};
        findChanges(found, length, changes);
        const uint64_t before = moves_;
        uint32_t runStart = 0, runIndex = 0;
        for (uint32_t word = 0; word < Piece / 64; ++word) {
            for (uint64_t bits = changes[word]; bits != 0; bits &= bits - 1) {
                const uint32_t i = 64 * word + uint32_t(std::countr_zero(bits));
                fillRun(chosen, runStart, i, runIndex);
                runStart = i;
                // A key not known when the piece began may have been scanned
                // for a pixel before this one.
                const uint32_t kept = found[i] != NoPair ? found[i] : pairs[keys[i]];
                const uint32_t first = kept & 255u, second = kept >> 8;
                uint32_t index;
                if (first <= second) [[likely]] {
                    // A single nearest entry, or two tied ones: the head if
                    // it is one of them, else the later moved, else the
                    // lower index.
                    index = moved[second] > moved[first] ? second : first;
                    takeIfEqual(index, first, head);
                    takeIfEqual(index, second, head);
                } else if (first == ExactMark) {
                    // The key's own colour, which moves nothing.
                    runIndex = second;
                    current = int32_t(second);
                    continue;
                } else if (first >= GroupMark) {
                    const uint32_t number = second * GroupLow + first - GroupMark;
                    const uint16_t* group = answers_->ties.get() + answers_->groups[number];
                    const uint16_t* entries = group + 1;
                    const uint16_t* end = entries + group[0];
                    index = std::find(entries, end, head) != end ? head : lastMovedOf(entries, end);
                } else {
                    // Any other answer, or one not yet known: as a query alone.
                    moved[head] = headMove;
                    moves_ = before + i;
                    runIndex = nearestSlowly(keys[i], byKey_[keys[i]]);
                    current = current_;
                    if (moves_ != before + i) {
                        head = uint32_t(current_);
                        headMove = moves_;
                    }
                    continue;
                }
                moved[head] = headMove;
                takeIfDifferent(headMove, before + i + 1, index, head);
                head = index;
                runIndex = index;
                current = int32_t(index);
            }
        }
        fillRun(chosen, runStart, length, runIndex);
        std::memcpy(indices + start, chosen, length);
        moves_ = before + length;
    }
    moved[head] = headMove;
    head_ = head == none ? -1 : int32_t(head);
    current_ = current;
}

uint32_t PaletteMatcher::lastMovedOf(const uint16_t* entries, const uint16_t* end) const
{
    // The latest moved, else the lowest index.
    uint32_t index = entries[0];
    for (const uint16_t* entry = entries + 1; entry != end; ++entry) {
        if (moved_[*entry] > moved_[index])
            index = *entry;
    }
    return index;
}

void PaletteMatcher::bringListUpToDate() const
{
    // The entries moved since the list was last brought up to date, in the
    // order of their latest moves, go to the head one after the other: as if
    // each had moved at once, the earlier moves of an entry being undone by
    // its later one.
    uint32_t count = 0;
    for (uint32_t i = 0; i < entries_; ++i) {
        if (moved_[i] > listMoves_)
            sorting_[count++] = i;
    }
    std::sort(sorting_.get(), sorting_.get() + count,
              [this](uint32_t a, uint32_t b) { return moved_[a] < moved_[b]; });
    for (uint32_t k = 0; k < count; ++k) {
        list_.setCurrent(nodes_[sorting_[k]]);
        list_.moveCurrentToFront();
    }
    list_.setCurrent(current_ < 0 ? nullptr : nodes_[current_]);
    listMoves_ = moves_;
    listCurrent_ = current_;
}

void PaletteMatcher::keep(uint32_t key, uint32_t found)
{
    const uint32_t kind = found & Tied ? AnswerTied : found & Exact ? AnswerExact : AnswerSingle;
    const uint32_t value = found & ValueMask;
    if (value <= AnswerValue)
        byKey_[key] = uint16_t(kind << AnswerKindShift | value);
    uint16_t& pair = answers_->pairs[key];
    if (kind == AnswerExact && value < ExactMark) {
        pair = uint16_t(ExactMark | value << 8);
    } else if (kind == AnswerSingle && value < 256) {
        pair = uint16_t(value | value << 8);
    } else if (kind == AnswerTied) {
        const uint16_t* group = answers_->ties.get() + answers_->groups[value];
        if (group[0] == 2 && group[2] < 256)
            pair = uint16_t(group[1] | group[2] << 8);
        else if (group[group[0]] < 256 && value < GroupsInPairs)
            pair = uint16_t((GroupMark + value % GroupLow) | (value / GroupLow) << 8);
    }
}

void PaletteMatcher::scanRegion(uint32_t key)
{
    const Region region = regionOf(key);
    const uint8_t low[3] = {uint8_t((key >> 12) / RegionSide * RegionSide),
                            uint8_t((key >> 6 & 63) / RegionSide * RegionSide),
                            uint8_t((key & 63) / RegionSide * RegionSide)};
    const uint8_t* greens = answers_->regionPlanes.get() + 3 * size_t(region.start);
    const uint32_t blocks = region.size / ScanBlock;
    nearestInBytesOverBox(greens, greens + region.size, greens + 2 * size_t(region.size),
                          region.size, low, RegionSide, byteDistances_.get(), regionBest_.get(),
                          regionNearest_.get());
    uint32_t k = 0;
    for (uint32_t g = low[0]; g < low[0] + RegionSide; ++g) {
        for (uint32_t r = low[1]; r < low[1] + RegionSide; ++r) {
            for (uint32_t b = low[2]; b < low[2] + RegionSide; ++b, ++k) {
                const uint32_t each = g << 12 | r << 6 | b;
                if (byKey_[each] == 0)
                    keep(each, regionBest_[k] < 255
                                   ? foundIn(region, regionBest_[k], &regionNearest_[k * blocks])
                                   : scanIn(region, each));
            }
        }
    }
}

uint32_t PaletteMatcher::scan(uint32_t key)
{
    return scanIn(regionOf(key), key);
}

uint32_t PaletteMatcher::foundIn(Region region, uint8_t nearBest, const uint32_t* nearest)
{
    const uint16_t* entries = answers_->regionEntries.get() + region.start;
    uint32_t count = 0;
    for (uint32_t block = 0; block < region.size / ScanBlock; ++block) {
        for (uint32_t found = nearest[block]; found != 0; found &= found - 1)
            candidates_[count++] = entries[ScanBlock * block + uint32_t(std::countr_zero(found))];
    }
    if (count == 1)
        return (nearBest == 0 ? Exact : 0) | candidates_[0];
    return Tied | keepTies(count);
}

uint32_t PaletteMatcher::scanIn(Region region, uint32_t key)
{
    // NOTE: the distances are measured a block of entries at a time, with no
    // early exit, in bytes, against the entries that can be nearest to a key
    // of the key's region; only when every one of those lies 255 or farther
    // (a palette file of values beyond 6 bits) are all the entries measured
    // again in full. The padding after the last entry and the repeated
    // colours are never nearer than an entry (see answersFor).
    const int green = int(key >> 12), red = int(key >> 6 & 63), blue = int(key & 63);
    const Answers& answers = *answers_;
    const uint8_t* greens = answers.regionPlanes.get() + 3 * size_t(region.start);
    const uint8_t* reds = greens + region.size;
    const uint8_t* blues = reds + region.size;
    uint32_t* nearest = nearestInBlock_.get();
    const uint8_t nearBest =
        nearestInBytes(greens, reds, blues, region.size, uint8_t(green), uint8_t(red),
                       uint8_t(blue), byteDistances_.get(), nearest);
    if (nearBest < 255)
        return foundIn(region, nearBest, nearest);

    uint32_t count = 0;
    const uint8_t* colours = answers.colours.get();
    uint16_t* distances = distances_.get();
    uint32_t best = 0xFFFFFFFF;
    for (uint32_t i = 0; i < entries_; ++i) {
        const uint8_t* colour = colours + 3 * i;
        distances[i] = uint16_t(std::abs(colour[0] - green) + std::abs(colour[1] - red) +
                                std::abs(colour[2] - blue));
        if (answers.repeats[i] == 0)
            best = std::min<uint32_t>(best, distances[i]);
    }
    for (uint32_t i = 0; i < entries_; ++i) {
        if (distances[i] == best && answers.repeats[i] == 0)
            candidates_[count++] = uint16_t(i);
    }
    if (count == 1)
        return candidates_[0];
    return Tied | keepTies(count);
}

PaletteMatcher::Region PaletteMatcher::regionOf(uint32_t key)
{
    // NOTE: for any key of the region, the nearest entry lies no farther than
    // the least of the entries' farthest distances from the region; so an
    // entry can be nearest only if its nearest distance from the region is
    // at most that. The region's entries keep palette order, and pad their
    // last block with 255 as the planes of all entries do.
    Answers& answers = *answers_;
    const uint32_t at[3] = {(key >> 12) / RegionSide, (key >> 6 & 63) / RegionSide,
                            (key & 63) / RegionSide};
    Region& region = answers.regions[regionNumber(key)];
    if (region.size != 0)
        return region;
    const uint8_t* colours = answers.colours.get();
    const uint8_t low[3] = {uint8_t(at[0] * RegionSide), uint8_t(at[1] * RegionSide),
                            uint8_t(at[2] * RegionSide)};
    const uint8_t high[3] = {uint8_t(low[0] + RegionSide - 1), uint8_t(low[1] + RegionSide - 1),
                             uint8_t(low[2] + RegionSide - 1)};
    uint8_t* nearest = byteDistances_.get();
    uint8_t* farthest = farthest_.get();
    const uint8_t* greens = answers.planes.get();
    boxDistances(greens, greens + answers.capacity, greens + 2 * answers.capacity, entries_, low,
                 high, nearest, farthest);
    // (Distances stop at 255, which can only let in more entries.)
    uint8_t bound = 255;
    for (uint32_t i = 0; i < entries_; ++i) {
        if (answers.repeats[i] == 0)
            bound = std::min(bound, farthest[i]);
    }
    uint32_t count = 0;
    for (uint32_t i = 0; i < entries_; ++i) {
        if (answers.repeats[i] == 0 && nearest[i] <= bound)
            candidates_[count++] = uint16_t(i);
    }
    const uint32_t size = std::max(1u, (count + ScanBlock - 1) / ScanBlock) * ScanBlock;
    if (answers.regionsUsed + size > answers.regionsCapacity) {
        const uint32_t capacity =
            std::max({answers.regionsUsed + size, 2 * answers.regionsCapacity, 4096u});
        std::unique_ptr<uint16_t[]> entries = allocateArray<uint16_t>(capacity);
        std::unique_ptr<uint8_t[]> planes = allocateArray<uint8_t>(3 * size_t(capacity));
        if (answers.regionsUsed != 0) {
            std::memcpy(entries.get(), answers.regionEntries.get(),
                        answers.regionsUsed * sizeof entries[0]);
            std::memcpy(planes.get(), answers.regionPlanes.get(), 3 * size_t(answers.regionsUsed));
        }
        answers.regionEntries = std::move(entries);
        answers.regionPlanes = std::move(planes);
        answers.regionsCapacity = capacity;
    }
    region.start = answers.regionsUsed;
    region.size = size;
    answers.regionsUsed += size;
    uint16_t* entries = answers.regionEntries.get() + region.start;
    uint8_t* planes = answers.regionPlanes.get() + 3 * size_t(region.start);
    std::fill_n(planes, 3 * size_t(size), uint8_t(255));
    std::fill_n(entries, size, uint16_t(0));
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* colour = colours + 3 * candidates_[k];
        entries[k] = candidates_[k];
        planes[k] = colour[0];
        planes[size + k] = colour[1];
        planes[2 * size + k] = colour[2];
    }
    return region;
}

namespace {

uint32_t hashGroup(const uint16_t* indices, uint32_t count)
{
    uint32_t hash = 2166136261u;
    for (uint32_t k = 0; k < count; ++k)
        hash = (hash ^ indices[k]) * 16777619u;
    return hash;
}

} // namespace

uint32_t PaletteMatcher::keepTies(uint32_t count)
{
    // Many keys share a group (the same few entries around a point between
    // them): each group is kept once, so that its number stays small.
    Answers& answers = *answers_;
    const uint16_t* candidates = candidates_.get();
    const auto sameAs = [&](uint32_t number) {
        const uint16_t* group = answers.ties.get() + answers.groups[number];
        return group[0] == count && std::equal(candidates, candidates + count, group + 1);
    };
    // Neighbouring keys, scanned one after the other, mostly share theirs.
    if (answers.lastGroup < answers.groupCount && sameAs(answers.lastGroup))
        return answers.lastGroup;
    const uint32_t hash = hashGroup(candidates, count);
    uint32_t mask = answers.groupIndexSize - 1;
    if (answers.groupIndexSize != 0) {
        for (uint32_t place = hash & mask;; place = (place + 1) & mask) {
            const uint32_t entry = answers.groupIndex[place];
            if (entry == 0)
                break;
            if (sameAs(entry - 1))
                return answers.lastGroup = entry - 1;
        }
    }

    const uint32_t needed = answers.tiesUsed + 1 + count;
    if (needed > ValueMask || answers.groupCount >= ValueMask)
        list_.allocationFailed();
    if (needed > answers.tiesCapacity) {
        const uint32_t capacity = std::max({needed, 2 * answers.tiesCapacity, 4096u});
        std::unique_ptr<uint16_t[]> grown = allocateArray<uint16_t>(capacity);
        if (answers.tiesUsed != 0)
            std::memcpy(grown.get(), answers.ties.get(), answers.tiesUsed * sizeof grown[0]);
        answers.ties = std::move(grown);
        answers.tiesCapacity = capacity;
    }
    if (answers.groupCount == answers.groupCapacity) {
        const uint32_t capacity = std::max(2 * answers.groupCapacity, 1024u);
        std::unique_ptr<uint32_t[]> grown = allocateArray<uint32_t>(capacity);
        if (answers.groupCount != 0)
            std::memcpy(grown.get(), answers.groups.get(), answers.groupCount * sizeof grown[0]);
        answers.groups = std::move(grown);
        answers.groupCapacity = capacity;
    }
    if (2 * (answers.groupCount + 1) > answers.groupIndexSize) {
        const uint32_t size = std::max(2 * answers.groupIndexSize, 2048u);
        std::unique_ptr<uint32_t[]> index = allocateArray<uint32_t>(size);
        mask = size - 1;
        for (uint32_t number = 0; number < answers.groupCount; ++number) {
            const uint16_t* group = answers.ties.get() + answers.groups[number];
            uint32_t place = hashGroup(group + 1, group[0]) & mask;
            while (index[place] != 0)
                place = (place + 1) & mask;
            index[place] = number + 1;
        }
        answers.groupIndex = std::move(index);
        answers.groupIndexSize = size;
    }

    const uint32_t offset = answers.tiesUsed;
    answers.ties[offset] = uint16_t(count);
    std::memcpy(&answers.ties[offset + 1], candidates, count * sizeof candidates[0]);
    answers.tiesUsed = needed;
    const uint32_t number = answers.groupCount++;
    answers.groups[number] = offset;
    uint32_t place = hash & mask;
    while (answers.groupIndex[place] != 0)
        place = (place + 1) & mask;
    answers.groupIndex[place] = number + 1;
    return answers.lastGroup = number;
}
