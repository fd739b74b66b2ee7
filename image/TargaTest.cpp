// image/TargaTest.cpp
// The Targa sniff: the five-byte signature and a whole 18-byte header.
#include "image/Targa.h"

#include "tests/support/HeaderBytes.h"
#include "tests/support/ImageFiles.h"

namespace {

using testing_support::Header;
using testing_support::targaHeader;

// Runs the sniff over a table in which each rejected row but the empty one is a good 640 by 480
// header cut short or changed in one byte, then checks the facts that the line reader is built
// from.
TEST(Targa, Sniff)
{
    const std::string header = targaHeader(640, 480, 32, 0x28);
    testing_support::expectSniffs(
        targa::sniff, TargaType,
        {
            {"header", header, true, 640, 480, Depth24, "Targa", "Targa 24-bit Image"},
            {"cut in the descriptor", header.substr(0, 17), false},
            {"identification field", Header().text(0, header).byte(0, 6).bytes(), false},
            {"colour map", Header().text(0, header).byte(1, 1).bytes(), false},
            {"run-length", Header().text(0, header).byte(2, 10).bytes(), false},
            {"empty", "", false},
        });
}

TEST(Targa, SniffKeepsTheLayoutForTheReader)
{
    Sniffed facts;
    const std::string header = targaHeader(3, 2, 16, 0x30);
    // 0x30 sets both TopFirst and RightToLeft. Depth and descriptor must pass through raw, while
    // lineForm stays Depth24, since read() widens 16-bit pixels.
    ASSERT_TRUE(targa::sniff(ByteReader(testing_support::asBytes(header)), facts));
    EXPECT_EQ(facts.pixelBits, 16);
    EXPECT_EQ(facts.descriptor, 0x30);
    EXPECT_EQ(facts.start, 18u);
    EXPECT_EQ(facts.lineForm, Depth24);
}

} // namespace
