// colour/PaletteMatcherTest.cpp
// Nearest-colour answers, including how earlier queries decide later ties, and
// the same answers and list order as a plain walk of the list.
#include "colour/PaletteMatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <type_traits>
#include <utility>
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

/// The palette index of a node's entry.
int indexOf(const BlockNode* node)
{
    return node->data[3] | node->data[4] << 8;
}

/// The palette indices from head to tail.
std::vector<int> order(const BlockList& list)
{
    std::vector<int> indices;
    for (const BlockNode* node = list.head(); node; node = node->next)
        indices.push_back(indexOf(node));
    return indices;
}

// The list is the matcher's own: no reference to a plain list can reach it and
// remove an entry that the matcher's answer tables still point at.
static_assert(!std::is_convertible_v<PaletteMatcher&, BlockList&>);
static_assert(std::is_same_v<decltype(std::declval<PaletteMatcher&>().list()), const BlockList&>);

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
    EXPECT_EQ(order(matcher.list()), (std::vector<int>{0, 1, 2}));
}

TEST(PaletteMatcher, ScannedAnswerMovesToTheFrontAndWinsLaterTies)
{
    // Key (10, 10, 10) is 3 away from both entries 1 and 2.
    const auto colours = palette({{40, 40, 40}, {11, 11, 11}, {9, 9, 9}});
    PaletteMatcher matcher;
    matcher.load(colours.data(), 3);
    EXPECT_EQ(matcher.nearest24(40, 40, 40), 1); // tie: the entry nearer the head
    EXPECT_EQ(order(matcher.list()), (std::vector<int>{1, 0, 2}));

    // (8, 8, 8) is nearest to entry 2, which then stands at the head...
    EXPECT_EQ(matcher.nearest24(32, 32, 32), 2);
    EXPECT_EQ(order(matcher.list()), (std::vector<int>{2, 1, 0}));
    // ...and now wins the tie that entry 1 won before.
    EXPECT_EQ(matcher.nearest24(40, 40, 40), 2);
    EXPECT_EQ(matcher.nearest24(40, 40, 40), 2);

    matcher.load(colours.data(), 3);
    EXPECT_EQ(order(matcher.list()), (std::vector<int>{0, 1, 2}));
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
    EXPECT_EQ(order(matcher.list()), (std::vector<int>{1, 0}));
}

/// The matcher as first written, walking the list for every query: the one
/// under test must answer and order its list exactly as this does.
class ReferenceMatcher : public BlockList {
public:
    void load(const uint8_t* palette, uint16_t count)
    {
        clearList();
        for (uint16_t i = 0; i < count; ++i) {
            const uint8_t entry[5] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2],
                                      uint8_t(i), uint8_t(i >> 8)};
            append(entry, sizeof entry);
        }
    }

    uint8_t nearest24(uint8_t green, uint8_t red, uint8_t blue)
    {
        const uint8_t key[3] = {uint8_t(green >> 2), uint8_t(red >> 2), uint8_t(blue >> 2)};
        return nearest(key);
    }

    uint8_t nearest15(uint16_t colour)
    {
        const uint8_t key[3] = {uint8_t(((colour >> 5) & 31) * 2),
                                uint8_t(((colour >> 10) & 31) * 2), uint8_t((colour & 31) * 2)};
        return nearest(key);
    }

private:
    uint8_t nearest(const uint8_t key[3])
    {
        if (BlockNode* exact = find(key, 3))
            return exact->data[3];
        uint16_t best = 65535;
        uint8_t result = 0;
        BlockNode* chosen = nullptr;
        for (BlockNode* node = rewind(); node; node = step()) {
            uint16_t distance = 0;
            for (int channel = 0; channel < 3; ++channel)
                distance += uint16_t(std::abs(node->data[channel] - key[channel]));
            if (distance < best) {
                best = distance;
                result = node->data[3];
                chosen = node;
            }
        }
        setCurrent(chosen);
        moveCurrentToFront();
        return result;
    }
};

/// Internal palette 0: a 6 x 6 x 6 cube of levels 0, 10, ..., 50, then greys 0
/// to 39, so that greys 0 to 30 appear twice and many keys lie between
/// equally near entries.
std::vector<uint8_t> colourCube()
{
    std::vector<uint8_t> bytes;
    for (int entry = 0; entry < 216; ++entry)
        bytes.insert(bytes.end(), {uint8_t(10 * (entry / 6 % 6)), uint8_t(10 * (entry / 36)),
                                   uint8_t(10 * (entry % 6))});
    for (int grey = 0; grey < 40; ++grey)
        bytes.insert(bytes.end(), {uint8_t(grey), uint8_t(grey), uint8_t(grey)});
    return bytes;
}

std::vector<uint8_t> greyRamp()
{
    std::vector<uint8_t> bytes;
    for (int grey = 0; grey < 64; ++grey)
        bytes.insert(bytes.end(), {uint8_t(grey), uint8_t(grey), uint8_t(grey)});
    return bytes;
}

/// `count` colours, about a quarter of them repeating an earlier colour. The
/// rest lie on a coarse grid (so that ties are common), a few beyond 6 bits as
/// palette files may hold; or, when `bright`, all far from every key.
std::vector<uint8_t> randomPalette(std::mt19937& random, uint16_t count, bool bright)
{
    std::vector<uint8_t> bytes;
    for (uint16_t i = 0; i < count; ++i) {
        if (i > 0 && random() % 4 == 0) {
            const size_t earlier = 3 * (random() % i);
            bytes.insert(bytes.end(), bytes.begin() + earlier, bytes.begin() + earlier + 3);
            continue;
        }
        const unsigned step = random() % 2 == 0 ? 8 : 3;
        for (int channel = 0; channel < 3; ++channel) {
            if (bright)
                bytes.push_back(uint8_t(255 - random() % 3));
            else if (random() % 32 == 0)
                bytes.push_back(uint8_t(random()));
            else
                bytes.push_back(uint8_t(step * (random() % (64 / step))));
        }
    }
    return bytes;
}

/// Loads `palette` into both matchers (unless `load` is false: they hold it
/// already), then puts the same `queries` to both: 24-bit and 15-bit colours,
/// at random, near palette colours or repeated. Fails at the first answer,
/// list order or current node that differs. The list is read after about one
/// query in `readEvery`, as the matcher brings it up to date only when read.
void compare(PaletteMatcher& matcher, ReferenceMatcher& reference,
             const std::vector<uint8_t>& palette, std::mt19937& random, int queries,
             bool load = true, unsigned readEvery = 1)
{
    const auto count = uint16_t(palette.size() / 3);
    if (load) {
        matcher.load(palette.data(), count);
        reference.load(palette.data(), count);
    }
    ASSERT_EQ(order(matcher.list()), order(reference));
    ASSERT_EQ(matcher.colorCount(), count);

    std::array<uint8_t, 3> last{};
    for (int query = 0; query < queries; ++query) {
        std::array<uint8_t, 3> colour; // 8-bit green, red, blue
        const unsigned kind = random() % 8;
        if (kind < 2 || count == 0) {
            for (uint8_t& channel : colour)
                channel = uint8_t(random());
        } else if (kind < 6) {
            const uint8_t* entry = &palette[3 * (random() % count)];
            const int spread = kind == 2 ? 4 : 24; // 4: the entry's own colour
            for (int channel = 0; channel < 3; ++channel) {
                const int near = entry[channel] * 4 + int(random() % spread) - (spread - 4) / 2;
                colour[channel] = uint8_t(std::clamp(near, 0, 255));
            }
        } else {
            colour = last;
        }
        last = colour;

        uint8_t answer = 0, expected = 0;
        const bool fifteen = random() % 3 == 0;
        if (fifteen) {
            const auto word = uint16_t((random() & 0x8000) | (colour[1] >> 3) << 10 |
                                       (colour[0] >> 3) << 5 | colour[2] >> 3);
            answer = matcher.nearest15(word);
            expected = reference.nearest15(word);
        } else {
            answer = matcher.nearest24(colour[0], colour[1], colour[2]);
            expected = reference.nearest24(colour[0], colour[1], colour[2]);
        }
        const auto currentIndex = [](const BlockList& list) {
            return list.currentNode() ? indexOf(list.currentNode()) : -1;
        };
        const bool read = random() % readEvery == 0 || query == queries - 1;
        if (answer != expected ||
            (read && (order(matcher.list()) != order(reference) ||
                      currentIndex(matcher.list()) != currentIndex(reference)))) {
            FAIL() << "query " << query << (fifteen ? " (15-bit)" : " (24-bit)") << " of colour "
                   << int(colour[0]) << ", " << int(colour[1]) << ", " << int(colour[2])
                   << ": answered " << int(answer) << ", expected " << int(expected);
        }
    }
}

TEST(PaletteMatcher, AnswersAndOrdersAsAWalkOfTheListOnInternalPalettes)
{
    const std::vector<uint8_t> palettes[] = {colourCube(), greyRamp()};
    std::mt19937 random(1234);
    PaletteMatcher matcher;
    ReferenceMatcher reference;
    // Reloads in between, of the same palette or the other one.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Every other round reads the list only now and then.
        compare(matcher, reference, palettes[random() % 2], random, 6000, true, round % 2 ? 50 : 1);
        if (HasFatalFailure())
            return;
    }
}

TEST(PaletteMatcher, AnswersAndOrdersAsAWalkOfTheListOnRandomPalettes)
{
    std::mt19937 random(5678);
    PaletteMatcher matcher;
    ReferenceMatcher reference;
    for (int round = 0; round < 40; ++round) {
        // Sizes around 256 and 64, a few tiny or empty, and some beyond 256.
        const uint16_t sizes[] = {256, 256, 64, uint16_t(random() % 4), uint16_t(random() % 320)};
        const std::vector<uint8_t> palette =
            randomPalette(random, sizes[random() % 5], round % 8 == 7);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(palette.size() / 3) +
                     " colours");
        compare(matcher, reference, palette, random, 3000, true, round % 3 ? 1 : 20);
        if (HasFatalFailure())
            return;
    }
}

TEST(PaletteMatcher, WholeLinesAnswerAndOrderAsAWalkOfTheList)
{
    // Lines of photo-like pixels (neighbours near each other, some repeated)
    // and of random ones, some longer than the pieces a line is taken in,
    // with single queries between lines; the list compared at the end of
    // each line. Palettes of every kind of answer: beyond 256 colours, a few
    // colours (groups of ties larger than two), values beyond 6 bits.
    std::mt19937 random(3456);
    const std::vector<uint8_t> palettes[] = {colourCube(),
                                             greyRamp(),
                                             randomPalette(random, 256, false),
                                             randomPalette(random, 300, false),
                                             randomPalette(random, 5, false),
                                             randomPalette(random, 40, true)};
    // Each palette serves two pictures in turn, the second one's matcher
    // starting with the answers the first one found.
    for (int picture = 0; picture < 2 * int(std::size(palettes)); ++picture) {
        const std::vector<uint8_t>& colours = palettes[picture / 2];
        SCOPED_TRACE("picture " + std::to_string(picture));
        PaletteMatcher matcher;
        ReferenceMatcher reference;
        const auto count = uint16_t(colours.size() / 3);
        matcher.load(colours.data(), count);
        reference.load(colours.data(), count);
        for (int line = 0; line < 60; ++line) {
            const size_t width = random() % (line % 5 == 4 ? 900 : 300);
            std::vector<uint8_t> pixels(3 * width);
            std::array<int, 3> colour = {int(random() % 256), int(random() % 256),
                                         int(random() % 256)};
            for (size_t i = 0; i < width; ++i) {
                for (int channel = 0; channel < 3; ++channel) {
                    if (line % 4 == 3)
                        colour[channel] = int(random() % 256);
                    else if (random() % 3 != 0)
                        colour[channel] =
                            std::clamp(colour[channel] + int(random() % 9) - 4, 0, 255);
                    pixels[3 * i + channel] = uint8_t(colour[channel]);
                }
            }
            std::vector<uint8_t> answers(width);
            matcher.nearestLine24(pixels.data(), answers.data(), width);
            for (size_t i = 0; i < width; ++i) {
                ASSERT_EQ(answers[i],
                          reference.nearest24(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]))
                    << "line " << line << ", pixel " << i;
            }
            ASSERT_EQ(order(matcher.list()), order(reference)) << "line " << line;
            ASSERT_EQ(matcher.list().currentNode() ? indexOf(matcher.list().currentNode()) : -1,
                      reference.currentNode() ? indexOf(reference.currentNode()) : -1);
            for (int query = 0; query < 3; ++query) {
                const auto colour15 = uint16_t(random());
                ASSERT_EQ(matcher.nearest15(colour15), reference.nearest15(colour15))
                    << "line " << line << ", colour " << colour15;
            }
        }
    }
}

TEST(PaletteMatcher, AnswersAndOrdersAsAWalkOfTheListOverRunsOfPictures)
{
    // Each picture of a run loads its own new matcher, and the answers found
    // for a palette serve the later matchers of the same colours: a palette
    // file equal to an internal palette (a copy in other memory), several
    // palettes in turn, more of them than are kept, and two matchers of one
    // palette alive at once.
    std::mt19937 random(9012);
    std::vector<std::vector<uint8_t>> palettes = {colourCube(), greyRamp()};
    for (int i = 0; i < 4; ++i)
        palettes.push_back(randomPalette(random, i % 2 ? 64 : 256, false));
    for (int run = 0; run < 3; ++run) {
        const size_t choices = run == 0 ? 1 : palettes.size();
        for (int picture = 0; picture < 10; ++picture) {
            const std::vector<uint8_t> colours = palettes[random() % choices];
            SCOPED_TRACE("run " + std::to_string(run) + ", picture " + std::to_string(picture));
            PaletteMatcher matcher;
            ReferenceMatcher reference;
            compare(matcher, reference, colours, random, 2000);
            if (HasFatalFailure())
                return;
            if (picture % 3 == 0) {
                // A second matcher of the same palette, while the first keeps
                // its history.
                PaletteMatcher other;
                ReferenceMatcher otherReference;
                compare(other, otherReference, colours, random, 1000);
                if (HasFatalFailure())
                    return;
                compare(matcher, reference, colours, random, 1000, false);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

} // namespace
