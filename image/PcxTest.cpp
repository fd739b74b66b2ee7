// image/PcxTest.cpp
// The PCX sniff: the image window, the colours of all planes, and files
// shorter than the 128-byte header.
#include "image/Pcx.h"

#include "tests/support/HeaderBytes.h"

namespace {

using testing_support::Header;

/// Version 5, window (10, 20) to (79, 82), `planes` at 65.
Header pcxHeader(uint8_t bits, uint8_t planes)
{
    return Header()
        .byte(0, 10)
        .byte(1, 5)
        .byte(3, bits)
        .le(4, 10)
        .le(6, 20)
        .le(8, 79)
        .le(10, 82)
        .byte(65, planes)
        .size(128);
}

TEST(Pcx, Sniff)
{
    const char* v5 = "PC Paintbrush v5";
    testing_support::expectSniffs(
        pcx::sniff, PcxType,
        {
            {"8 bits", pcxHeader(8, 1).bytes(), true, 70, 63, 256, "PCX", v5},
            {"1 bit 4 planes", pcxHeader(1, 4).bytes(), true, 70, 63, 16, "PCX", v5},
            {"8 bits 3 planes", pcxHeader(8, 3).bytes(), true, 70, 63, Depth24, "PCX", v5},
            {"no plane count", pcxHeader(4, 0).bytes(), true, 70, 63, 16, "PCX", v5},
            {"version 0", pcxHeader(1, 1).byte(1, 0).bytes(), true, 70, 63, 2, "PCX",
             "PC Paintbrush v0"},
            // Short files: the plane count is not there, so one plane.
            {"cut before the planes", pcxHeader(1, 4).cut(65).bytes(), true, 70, 63, 2, "PCX", v5},
            {"first 12 bytes", pcxHeader(8, 1).cut(12).bytes(), true, 70, 63, 256, "PCX", v5},
            {"cut in the bottom", pcxHeader(8, 1).cut(11).bytes(), false},
            {"other manufacturer", pcxHeader(8, 1).byte(0, 11).bytes(), false},
        });
}

} // namespace
