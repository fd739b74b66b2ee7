// colour/ByteDistancesTest.cpp
// Every way of measuring byte distances the processor runs gives the plain
// loop's distances, smallest distance and masks.
#include "colour/ByteDistances.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(ByteDistances, EveryWayMeasuresAsThePlainLoop)
{
    // Planes of 6-bit values, of values up to 255 (sums that stop at 255),
    // and of one repeated value (every entry at the smallest distance).
    std::mt19937 random(77);
    const DistanceMeasures& measures = distanceMeasures();
    ASSERT_GE(measures.count, 1);
    for (int round = 0; round < 300; ++round) {
        const uint32_t count = DistanceBlock * (1 + uint32_t(random() % 9));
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
            EXPECT_EQ(nearest, plainNearest);
        }
    }
}

} // namespace
