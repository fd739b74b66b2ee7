// image/PixelPackingTest.cpp
// Every way of packing Targa pixels straight into 15-bit pixels gives what
// the two steps through the 24-bit form give, and every way of putting them
// into the 24-bit form what the plain loop gives, for every length of line.
#include "image/PixelPacking.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

/// Lengths round the steps of eight and sixteen pixels and their tails, and
/// whole lines of wide modes.
std::vector<size_t> lineLengths()
{
    std::vector<size_t> lengths;
    for (size_t count = 0; count <= 40; ++count)
        lengths.push_back(count);
    lengths.insert(lengths.end(), {799, 800, 1024});
    return lengths;
}

/// Random Targa bytes of `count` pixels from an odd place in memory, and
/// exactly the line's bytes, so that a read past its end is caught under the
/// sanitizers.
struct TargaLine {
    TargaLine(std::mt19937& random, size_t count) : bytes(3 * count + 1)
    {
        for (uint8_t& byte : bytes)
            byte = uint8_t(random());
    }
    const uint8_t* pixels() const { return bytes.data() + 1; }
    std::vector<uint8_t> bytes;
};

TEST(PixelPacking, EveryWayPacksTargaPixelsAsTheTwoStepsDo)
{
    const std::span<const PixelPacker> ways = targa24To15Ways();
    ASSERT_GE(ways.size(), 1u);
    std::mt19937 random(12);
    for (const size_t count : lineLengths()) {
        const TargaLine targa(random, count);
        const uint8_t* in = targa.pixels();
        std::vector<uint8_t> line24(3 * count), expected(2 * count);
        targa24ToLine24(in, line24.data(), count);
        pack24To15(line24.data(), expected.data(), count);
        for (size_t way = 0; way < ways.size(); ++way) {
            SCOPED_TRACE("count " + std::to_string(count) + ", way " + std::to_string(way));
            // One word more than the line, which must stay as it was.
            std::vector<uint8_t> out(2 * count + 2, 0xA5);
            ways[way](in, out.data(), count);
            EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 2 * ptrdiff_t(count)),
                      expected);
            EXPECT_EQ(out[2 * count], 0xA5);
            EXPECT_EQ(out[2 * count + 1], 0xA5);
        }
    }
}

TEST(PixelPacking, EveryWayPutsTargaPixelsIntoTheLineAsThePlainLoopDoes)
{
    const std::span<const PixelPacker> ways = targa24ToLine24Ways();
    std::mt19937 random(13);
    for (const size_t count : lineLengths()) {
        const TargaLine targa(random, count);
        const uint8_t* in = targa.pixels();
        std::vector<uint8_t> expected(3 * count);
        ways[0](in, expected.data(), count);
        for (size_t way = 0; way < ways.size(); ++way) {
            SCOPED_TRACE("count " + std::to_string(count) + ", way " + std::to_string(way));
            std::vector<uint8_t> out(3 * count + 3, 0xA5);
            ways[way](in, out.data(), count);
            EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3 * ptrdiff_t(count)),
                      expected);
            EXPECT_EQ(std::vector<uint8_t>(out.end() - 3, out.end()),
                      std::vector<uint8_t>(3, 0xA5));
        }
    }
    // Blue, green, red in the file; green, red, blue in the line.
    const uint8_t pixel[3] = {0x11, 0x22, 0x33};
    uint8_t line[3] = {};
    ways[0](pixel, line, 1);
    EXPECT_EQ(line[0], 0x22);
    EXPECT_EQ(line[1], 0x33);
    EXPECT_EQ(line[2], 0x11);
}

TEST(PixelPacking, ChannelsKeepTheirFields)
{
    // Blue 10h, green 20h, red 30h in the file; every channel's low three
    // bits set, which packing drops; white keeps bit 15 clear.
    const uint8_t targa[] = {0x10, 0x20, 0x30, 0x07, 0x07, 0x07, 0xFF, 0xFF, 0xFF,
                             0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF};
    const uint16_t expected[] = {0x1882, 0x0000, 0x7FFF, 0x001F, 0x03E0, 0x7C00};
    for (const PixelPacker way : targa24To15Ways()) {
        uint8_t out[12] = {};
        way(targa, out, 6);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(uint16_t(out[2 * i] | out[2 * i + 1] << 8), expected[i]) << "pixel " << i;
    }
}

} // namespace
