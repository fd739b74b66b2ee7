// image/GifTest.cpp
// The GIF sniff: the signature names the file, the packed field its colours.
#include "image/Gif.h"

#include "tests/support/HeaderBytes.h"

namespace {

using testing_support::Header;

// Fixes the size at 807 x 606 in little-endian words, so a case varies only the signature and the
// packed field.
Header gifHeader(std::string_view signature, uint8_t packed)
{
    return Header().text(0, signature).le(6, 807).le(8, 606).byte(10, packed);
}

TEST(Gif, Sniff)
{
    // Depth comes from the low three bits of the packed field: 0x83 holds 3, so 1 << 4 gives 16
    // colours, and 0xF7 holds 7, giving 256.
    testing_support::expectSniffs(
        gif::sniff, GifType,
        {
            {"87a", gifHeader("GIF87a", 0x83).bytes(), true, 807, 606, 16, "GIF87a",
             "Graphic Interchange Format - GIF87a"},
            {"89a", gifHeader("GIF89a", 0xF7).bytes(), true, 807, 606, 256, "GIF89a",
             "Graphic Interchange Format - GIF89a"},
            {"signature ends at a NUL", gifHeader("GIF8", 0x00).bytes(), true, 807, 606, 2, "GIF8",
             "Graphic Interchange Format - GIF8"},
            {"cut in the packed field", gifHeader("GIF89a", 0).cut(10).bytes(), false},
            {"other signature", gifHeader("GIT89a", 0).bytes(), false},
        });
}

} // namespace
