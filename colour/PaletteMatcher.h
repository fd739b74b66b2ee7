// colour/PaletteMatcher.h
// Nearest palette colour for a true colour: exact match first, then the
// nearest entry, which moves to the head of the list.
#pragma once

#include "colour/BlockList.h"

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
    uint8_t nearest24(uint8_t green, uint8_t red, uint8_t blue);
    /// Index nearest to a 15-bit colour word (bit 15 ignored); 0 when empty.
    uint8_t nearest15(uint16_t colour);
    uint16_t colorCount() const { return colorCount_; }
    /// The entries, head first, for reading.
    const BlockList& list() const { return list_; }

private:
    /// What the matcher keeps of one palette index beside its colour.
    struct Slot {
        BlockNode* node = nullptr;
        /// When a query last moved the entry to the head, counted in moves
        /// since `load`; 0 when it never moved.
        uint64_t moved = 0;
    };
    struct Answers;

    uint8_t nearest(const uint8_t key[3]);
    uint32_t answerFor(const uint8_t key[3]);
    uint32_t scan(const uint8_t key[3]);
    uint32_t keepTies(uint32_t count);
    std::shared_ptr<Answers> answersFor(const uint8_t* palette, uint16_t count);
    static std::shared_ptr<Answers>* keptAnswers();
    template <typename T> std::unique_ptr<T[]> allocateArray(size_t count);

    BlockList list_; ///< changes only through `load` and the queries
    uint16_t colorCount_ = 0;
    PaletteEntry scratch_;

    uint16_t entries_ = 0;          ///< entries in the list: colorCount_ once `load` is done
    uint32_t capacity_ = 0;         ///< entries the arrays below have room for
    std::unique_ptr<Slot[]> slots_; ///< by palette index
    std::unique_ptr<uint16_t[]> distances_;  ///< work space of `scan`
    std::unique_ptr<uint16_t[]> candidates_; ///< work space of `scan`
    uint64_t moves_ = 0;                     ///< moves to the head since `load`

    /// The nearest entries of each key for the loaded palette, shared with
    /// every matcher loaded with the same colours; null until `load` is done.
    std::shared_ptr<Answers> answers_;
};
