// colour/PaletteMatcherTest.cpp
// Nearest-colour answers, including how earlier queries decide later ties.
#include "colour/PaletteMatcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/// Palette bytes from (green, red, blue) triples.
std::vector<uint8_t> palette(std::initializer_list<std::array<uint8_t, 3>> colours)
{
    std::vector<uint8_t> bytes;
    for (const auto& colour : colours)
        bytes.insert(bytes.end(), colour.begin(), colour.end());
    return bytes;
}

/// The palette indices from head to tail.
std::vector<int> order(const PaletteMatcher& matcher)
{
    std::vector<int> indices;
    for (const BlockNode* node = matcher.head(); node; node = node->next)
        indices.push_back(node->data[3] | node->data[4] << 8);
    return indices;
}

TEST(PaletteMatcher, EmptyMatcherAnswersZero)
{
    PaletteMatcher matcher;
    EXPECT_EQ(matcher.nearest24(0x44, 0x88, 0xCC), 0);
    EXPECT_EQ(matcher.nearest15(0x7FFF), 0);
    EXPECT_EQ(matcher.colorCount(), 0);
}

TEST(PaletteMatcher, ExactMatchAnswersWithoutReordering)
{
    const auto colours = palette({{1, 2, 3}, {0x11, 0x22, 0x33}, {5, 6, 7}});
    PaletteMatcher matcher;
    matcher.load(colours.data(), 3);
    // Green 0x44 >> 2 = 0x11, red 0x88 >> 2 = 0x22, blue 0xCC >> 2 = 0x33; the
    // two low bits are dropped.
    EXPECT_EQ(matcher.nearest24(0x47, 0x8B, 0xCF), 1);
    EXPECT_EQ(order(matcher), (std::vector<int>{0, 1, 2}));
}

TEST(PaletteMatcher, ScannedAnswerMovesToTheFrontAndWinsLaterTies)
{
    // Key (10, 10, 10) is 3 away from both entries 1 and 2.
    const auto colours = palette({{40, 40, 40}, {11, 11, 11}, {9, 9, 9}});
    PaletteMatcher matcher;
    matcher.load(colours.data(), 3);
    EXPECT_EQ(matcher.nearest24(40, 40, 40), 1); // tie: the entry nearer the head
    EXPECT_EQ(order(matcher), (std::vector<int>{1, 0, 2}));

    // (8, 8, 8) is nearest to entry 2, which then stands at the head...
    EXPECT_EQ(matcher.nearest24(32, 32, 32), 2);
    EXPECT_EQ(order(matcher), (std::vector<int>{2, 1, 0}));
    // ...and now wins the tie that entry 1 won before.
    EXPECT_EQ(matcher.nearest24(40, 40, 40), 2);
    EXPECT_EQ(matcher.nearest24(40, 40, 40), 2);

    matcher.load(colours.data(), 3);
    EXPECT_EQ(order(matcher), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(matcher.colorCount(), 3);
    EXPECT_EQ(matcher.nearest24(40, 40, 40), 1);
}

TEST(PaletteMatcher, DuplicateColourAlwaysAnswersTheFirst)
{
    const auto colours = palette({{0, 0, 0}, {20, 20, 20}, {63, 63, 63}, {20, 20, 20}});
    PaletteMatcher matcher;
    matcher.load(colours.data(), 4);
    EXPECT_EQ(matcher.nearest24(80, 80, 80), 1); // exact
    EXPECT_EQ(matcher.nearest24(84, 84, 84), 1); // scanned
    EXPECT_EQ(matcher.nearest24(76, 76, 76), 1); // scanned again
}

TEST(PaletteMatcher, FifteenBitKeysAreEvenAndIgnoreBit15)
{
    // Odd 6-bit values never match a doubled 5-bit field exactly.
    const auto colours = palette({{1, 1, 1}, {21, 31, 3}});
    PaletteMatcher matcher;
    matcher.load(colours.data(), 2);
    // Red 15 -> 30, green 10 -> 20, blue 1 -> 2: nearest is entry 1 (distance 3).
    const uint16_t colour = uint16_t(15 << 10 | 10 << 5 | 1);
    EXPECT_EQ(matcher.nearest15(colour), 1);
    EXPECT_EQ(matcher.nearest15(uint16_t(colour | 0x8000)), 1);
    EXPECT_EQ(order(matcher), (std::vector<int>{1, 0}));
}

} // namespace
