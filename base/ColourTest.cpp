// base/ColourTest.cpp
// The colour rules pinned value by value: channel widening and 15-bit packing.
#include "base/Colour.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourRules, WideningPackingAndUnpacking)
{
    struct Case {
        const char* name;
        unsigned got;
        unsigned expected;
    };
    const Case cases[] = {
        // 5 bits to 8: the top three bits repeated below, so 31 is full white.
        {"widen5(0)", widen5(0), 0x00},
        {"widen5(1)", widen5(1), 0x08},
        {"widen5(15)", widen5(15), 0x7B},
        {"widen5(16)", widen5(16), 0x84},
        {"widen5(31)", widen5(31), 0xFF},
        // 6 bits to 8: the top two bits repeated below.
        {"widen6(0)", widen6(0), 0x00},
        {"widen6(1)", widen6(1), 0x04},
        {"widen6(0x11)", widen6(0x11), 0x45},
        {"widen6(32)", widen6(32), 0x82},
        {"widen6(63)", widen6(63), 0xFF},
        // Green, red, blue in; red high, green middle, blue low out.
        {"pack15(green 0x11, red 0x0A, blue 0x03)", pack15(0x11, 0x0A, 0x03), 0x2A23},
        {"pack15(31, 31, 31)", pack15(31, 31, 31), 0x7FFF},
        {"pack15(green 1, 0, 0)", pack15(1, 0, 0), 0x0020},
        {"pack15(0, red 1, 0)", pack15(0, 1, 0), 0x0400},
        {"pack15(0, 0, blue 1)", pack15(0, 0, 1), 0x0001},
        {"red15(0x2A23)", red15(0x2A23), 0x0A},
        {"green15(0x2A23)", green15(0x2A23), 0x11},
        {"blue15(0x2A23)", blue15(0x2A23), 0x03},
        {"red15 ignores bit 15", red15(0xFC00), 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

} // namespace
