// colour/MatcherKernelsTest.cpp
// Every way of measuring byte distances and of taking the keys of pixels
// that the processor runs gives the plain loop's results.
#include "colour/MatcherKernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Runs each entry of the tables from distanceMeasures and keyWays on random input and compares it
// with the plain loop, which is itself entry 0. The generators have fixed seeds, so a failure
// repeats with the same data, and the trace names the round or length and the way. Only ways this
// processor supports are in the tables, so a run elsewhere may cover fewer. The last test also
// checks the plain key loop against a value written out by hand.
TEST(MatcherKernels, EveryWayMeasuresDistancesAsThePlainLoop)
{
    // Planes of 6-bit values, of values up to 255 (sums that stop at 255),
    // and of one repeated value (every entry at the smallest distance).
    std::mt19937 random(77);
    const DistanceMeasures& measures = distanceMeasures();
    // An empty table would let the loop over the ways pass without comparing anything.
    ASSERT_GE(measures.count, 1);
    for (int round = 0; round < 300; ++round) {
        // One to nine whole blocks, 32 to 288 entries, as the measuring functions require a
        // multiple of DistanceBlock.
        const uint32_t count = DistanceBlock * (1 + uint32_t(random() % 9));
        // A limit of 1 makes each value 0, so all entries tie and each mask must be full.
        const int limit = round % 3 == 0 ? 64 : round % 3 == 1 ? 256 : 1;
        std::vector<uint8_t> planes(3 * count);
        for (uint8_t& value : planes)
            value = uint8_t(random() % uint32_t(limit));
        const auto green = uint8_t(random() % 64), red = uint8_t(random() % 64),
                   blue = uint8_t(random() % 64);
        std::vector<uint8_t> plainDistances(count);
        std::vector<uint32_t> plainNearest(count / DistanceBlock);
        const uint8_t plainBest = measureDistancesPlainly(
            planes.data(), planes.data() + count, planes.data() + 2 * count, count, green, red,
            blue, plainDistances.data(), plainNearest.data());
        for (int way = 0; way < measures.count; ++way) {
            SCOPED_TRACE("round " + std::to_string(round) + ", way " + std::to_string(way));
            std::vector<uint8_t> distances(count);
            std::vector<uint32_t> nearest(count / DistanceBlock);
            EXPECT_EQ(measures.ways[way](planes.data(), planes.data() + count,
                                         planes.data() + 2 * count, count, green, red, blue,
                                         distances.data(), nearest.data()),
                      plainBest);
            EXPECT_EQ(distances, plainDistances);
            // Comparing the masks as well catches bits in the wrong order or halves swapped, which
            // the smallest distance alone would not show.
            EXPECT_EQ(nearest, plainNearest);
        }
    }
}

TEST(MatcherKernels, EveryWayMeasuresABoxOfKeysAsThePlainLoopDoesEachKey)
{
    std::mt19937 random(79);
    const DistanceMeasures& measures = distanceMeasures();
    for (int round = 0; round < 20; ++round) {
        const uint32_t count = DistanceBlock * (1 + uint32_t(random() % 3));
        const uint32_t blocks = count / DistanceBlock;
        std::vector<uint8_t> planes(3 * count);
        for (uint8_t& value : planes)
            value = uint8_t(random() % (round % 2 ? 256 : 64));
        // The corner is at most 56 and the side at most 8, so the highest channel value in a box
        // is 56 + 8 - 1 = 63, the top of the six-bit range.
        const uint8_t low[3] = {uint8_t(random() % 57), uint8_t(random() % 57),
                                uint8_t(random() % 57)};
        const uint32_t side = 1 + uint32_t(random() % 8);
        std::vector<uint8_t> expectedBest, distances(count);
        std::vector<uint32_t> expectedNearest;
        // Blue must be the innermost loop: results are appended in the order visited, and the box
        // functions number their keys the same way.
        for (uint32_t green = low[0]; green < low[0] + side; ++green) {
            for (uint32_t red = low[1]; red < low[1] + side; ++red) {
                for (uint32_t blue = low[2]; blue < low[2] + side; ++blue) {
                    std::vector<uint32_t> nearest(blocks);
                    expectedBest.push_back(measureDistancesPlainly(
                        planes.data(), planes.data() + count, planes.data() + 2 * count, count,
                        uint8_t(green), uint8_t(red), uint8_t(blue), distances.data(),
                        nearest.data()));
                    // Each key contributes `blocks` masks, so key k's start at k * blocks, the
                    // layout the box functions write.
                    expectedNearest.insert(expectedNearest.end(), nearest.begin(), nearest.end());
                }
            }
        }
        for (int way = 0; way < measures.count; ++way) {
            SCOPED_TRACE("round " + std::to_string(round) + ", way " + std::to_string(way));
            std::vector<uint8_t> best(side * side * side);
            // Room for the masks of side * side * side keys; a side of 8 with 3 blocks needs 512 *
            // 3 = 1536.
            std::vector<uint32_t> nearest(best.size() * blocks);
            // `distances` is scratch that each key overwrites, so its contents are not compared.
            // Way 0 is the plain loop driven through the box code, which checks the key numbering
            // on its own.
            measures.boxes[way](planes.data(), planes.data() + count, planes.data() + 2 * count,
                                count, low, side, distances.data(), best.data(), nearest.data());
            EXPECT_EQ(best, expectedBest);
            EXPECT_EQ(nearest, expectedNearest);
        }
    }
}

TEST(MatcherKernels, EveryWayTakesTheKeysOfPixelsAsThePlainLoop)
{
    // Lines of every length up to a few registers' worth, exactly as long as
    // their pixels (a way that read past them would show under the
    // sanitizers), so that each way meets its tail of single pixels.
    std::mt19937 random(78);
    const KeyWays& ways = keyWays();
    // Length 0 must write nothing, lengths 1 to 7 never reach an eight-pixel step, and the longer
    // ones leave each possible remainder from 0 to 7.
    for (uint32_t count = 0; count < 70; ++count) {
        std::vector<uint8_t> pixels(3 * count);
        for (uint8_t& value : pixels)
            value = uint8_t(random());
        std::vector<uint32_t> plain(count);
        keysOfPixelsPlainly(pixels.data(), plain.data(), count);
        for (int way = 0; way < ways.count; ++way) {
            SCOPED_TRACE("count " + std::to_string(count) + ", way " + std::to_string(way));
            std::vector<uint32_t> keys(count);
            ways.ways[way](pixels.data(), keys.data(), count);
            EXPECT_EQ(keys, plain);
        }
    }
    // The other checks only compare ways with each other, so this fixes the bit layout itself.
    // Three different channel values would expose swapped channels, and the key must be 0x118B3.
    const uint8_t pixel[3] = {0x11 << 2, 0x22 << 2, 0x33 << 2};
    uint32_t key = 0;
    keysOfPixelsPlainly(pixel, &key, 1);
    EXPECT_EQ(key, 0x11u << 12 | 0x22u << 6 | 0x33u);
}

} // namespace
