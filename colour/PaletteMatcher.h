// colour/PaletteMatcher.h
// Nearest palette colour for a true colour: exact match first, then the
// nearest entry, which moves to the head of the list.
#pragma once

#include "colour/BlockList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

/// The 5-byte block of one palette colour: 6-bit green, red, blue, then the
/// palette index as a little-endian word.
struct PaletteEntry {
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t blue = 0;
    uint8_t indexLow = 0;
    uint8_t indexHigh = 0;
};

/// Keeps one list node per palette colour. A query answers the first entry
/// from the head with the key's colour, without reordering; failing that, the
/// entry with the smallest sum of absolute channel differences, ties going to
/// the entry nearest the head, and that entry moves to the head. Either way
/// the answer's node becomes current. The list may be read; only `load` and
/// the queries change it, as the matcher keeps tables that follow its order.
/// Asking again for the key of the query just answered gives the same answer
/// and leaves the list and its current node as they were.
class PaletteMatcher {
public:
    /// What happens when memory for the list or the tables cannot be had; it
    /// must not return.
    void setAllocationFailure(std::function<void()> handler)
    {
        list_.setAllocationFailure(std::move(handler));
    }
    /// Replaces the list with `count` colours of `palette` (3 bytes each,
    /// green, red, blue) in palette order.
    void load(const uint8_t* palette, uint16_t count);
    /// Index nearest to an 8-bit colour; 0 when the matcher is empty.
    uint8_t nearest24(uint8_t green, uint8_t red, uint8_t blue)
    {
        return nearest(uint32_t(green >> 2), uint32_t(red >> 2), uint32_t(blue >> 2));
    }
    /// Index nearest to a 15-bit colour word (bit 15 ignored); 0 when empty.
    uint8_t nearest15(uint16_t colour)
    {
        return nearest(uint32_t((colour >> 5) & 31) * 2, uint32_t((colour >> 10) & 31) * 2,
                       uint32_t(colour & 31) * 2);
    }
    /// `nearest24` of each of `count` 24-bit pixels (green, red, blue), in
    /// order, into `indices`.
    void nearestLine24(const uint8_t* pixels, uint8_t* indices, size_t count);
    uint16_t colorCount() const { return colorCount_; }
    /// The entries, head first, for reading.
    const BlockList& list() const
    {
        if (moves_ != listMoves_ || current_ != listCurrent_)
            bringListUpToDate();
        return list_;
    }

private:
    struct Answers;

    /// One query of a key of three 6-bit channels. The common answers (an
    /// exact colour, a single nearest entry already known for the key) take
    /// no call.
    uint8_t nearest(uint32_t green, uint32_t red, uint32_t blue)
    {
        const uint32_t key = green << 12 | red << 6 | blue;
        const uint32_t answer = byKey_ ? byKey_[key] : 0;
        const uint32_t index = answer & AnswerValue;
        if ((answer >> AnswerKindShift) == AnswerSingle) {
            moved_[index] = ++moves_;
            head_ = current_ = int32_t(index);
            return uint8_t(index);
        }
        if ((answer >> AnswerKindShift) == AnswerExact) {
            current_ = int32_t(index);
            return uint8_t(index);
        }
        return nearestSlowly(key, answer);
    }

    // A kept answer of one key: its kind in the top two bits, then a palette
    // index or the number of a group of tied entries. 0: not yet known.
    static constexpr uint32_t AnswerKindShift = 14;
    static constexpr uint32_t AnswerValue = (1u << AnswerKindShift) - 1;
    static constexpr uint32_t AnswerExact = 1;
    static constexpr uint32_t AnswerSingle = 2;
    static constexpr uint32_t AnswerTied = 3;

    uint8_t nearestSlowly(uint32_t key, uint32_t answer);
    uint32_t scan(uint32_t key);
    /// Keeps what `scan` found for a key in the answers.
    void keep(uint32_t key, uint32_t found);
    /// Builds the key's region and scans and keeps every key of it not yet
    /// kept.
    void scanRegion(uint32_t key);
    /// Where the entries that can be nearest to a key of one region of the
    /// keys lie among a palette's answers.
    struct Region {
        uint32_t start = 0;
        uint32_t size = 0; ///< 0 until the region is first scanned
    };
    Region regionOf(uint32_t key);
    /// `scan` of a key of `region`.
    uint32_t scanIn(Region region, uint32_t key);
    /// What `scan` found from the masks of the region's entries at the
    /// smallest distance `nearBest` (below 255).
    uint32_t foundIn(Region region, uint8_t nearBest, const uint32_t* nearest);
    /// Of the tied entries from `entries` to `end`, the one moved last, else
    /// the first.
    uint32_t lastMovedOf(const uint16_t* entries, const uint16_t* end) const;
    uint32_t keepTies(uint32_t count);
    void bringListUpToDate() const;
    std::shared_ptr<Answers> answersFor(const uint8_t* palette, uint16_t count);
    static std::shared_ptr<Answers>* keptAnswers();
    template <typename T> std::unique_ptr<T[]> allocateArray(size_t count);

    // NOTE: the list itself is brought up to date only when it is read: the
    // queries keep the order in `moved_` and the current entry in `current_`.
    mutable BlockList list_; ///< changes only through `load` and the queries
    uint16_t colorCount_ = 0;
    PaletteEntry scratch_;

    uint16_t entries_ = 0;                ///< entries in the list: colorCount_ once `load` is done
    uint32_t capacity_ = 0;               ///< entries the arrays below have room for
    std::unique_ptr<BlockNode*[]> nodes_; ///< by palette index
    /// By palette index: when a query last moved the entry to the head,
    /// counted in moves since `load`; 0 when it never moved. One slot more,
    /// past the entries, takes the moves of no entry (see nearestLine24).
    std::unique_ptr<uint64_t[]> moved_;
    std::unique_ptr<uint16_t[]> distances_;      ///< work space of `scan`
    std::unique_ptr<uint8_t[]> byteDistances_;   ///< work space of `scan`
    std::unique_ptr<uint8_t[]> farthest_;        ///< work space of `regionOf`
    std::unique_ptr<uint32_t[]> nearestInBlock_; ///< work space of `scan`
    std::unique_ptr<uint8_t[]> regionBest_;      ///< work space of `scanRegion`
    std::unique_ptr<uint32_t[]> regionNearest_;  ///< work space of `scanRegion`
    std::unique_ptr<uint16_t[]> candidates_;     ///< work space of `scan`
    std::unique_ptr<uint32_t[]> sorting_;        ///< work space of `bringListUpToDate`
    uint64_t moves_ = 0;                         ///< moves to the head since `load`
    int32_t current_ = -1;                       ///< palette index of the current entry, or -1
    int32_t head_ = -1; ///< the entry moved last, at the head of the list; -1 before any move
    mutable uint64_t listMoves_ = 0;   ///< the moves the list shows
    mutable int32_t listCurrent_ = -1; ///< the current entry the list shows

    /// The nearest entries of each key for the loaded palette, shared with
    /// every matcher loaded with the same colours; null until `load` is done.
    std::shared_ptr<Answers> answers_;
    uint16_t* byKey_ = nullptr; ///< the kept answers of `answers_`, or null
};
