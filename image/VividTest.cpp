// image/VividTest.cpp
// The Vivid sniff: five big-endian words, the fifth 24.
#include "image/Vivid.h"

#include "tests/support/HeaderBytes.h"
#include "tests/support/ImageFiles.h"

namespace {

using testing_support::Header;

// Runs the sniff over a table of headers in which the byte order and the length decide.
TEST(Vivid, Sniff)
{
    // 0x0140 by 0x00C8 is 320 by 200. A 24 stored low byte first reads as 0x1800, and nine bytes
    // lack the low half of the word at offset 8.
    const std::string header = testing_support::vividHeader(0x0140, 0x00C8);
    testing_support::expectSniffs(
        vivid::sniff, VividType,
        {
            {"header", header, true, 320, 200, Depth24, "Vivid", "Vivid Ray Tracer (Alias)"},
            {"high byte first", testing_support::vividHeader(0x1234, 0x0102), true, 0x1234, 0x0102,
             Depth24, "Vivid", "Vivid Ray Tracer (Alias)"},
            {"fifth word 24 low byte first", Header().le(8, 24).bytes(), false},
            {"fifth word 25", Header().be(8, 25).bytes(), false},
            {"cut in the fifth word", header.substr(0, 9), false},
        });
}

} // namespace
