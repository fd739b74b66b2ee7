// image/BitmapTest.cpp
// The bitmap sniff: the two information header kinds and their bit counts.
#include "image/Bitmap.h"

#include "tests/support/HeaderBytes.h"

namespace {

using testing_support::Header;

// The size 40 at offset 14 steers the sniff to the 32-bit fields; anything but 12 would do the
// same. Planes at 26 are not set, because the sniff never reads them.
Header windows(uint32_t width, uint32_t height, uint16_t bits)
{
    return Header().text(0, "BM").le32(14, 40).le32(18, width).le32(22, height).le(28, bits);
}

// Size 12 selects the 16-bit fields. The bit count ends at byte 26, the least length this branch
// accepts.
Header os2(uint16_t width, uint16_t height, uint16_t bits)
{
    return Header().text(0, "BM").le32(14, 12).le(18, width).le(20, height).le(24, bits);
}

TEST(Bitmap, Sniff)
{
    const char* name = "MS Windows, O2/2 Bitmap";
    // Width and height keep their low 16 bits, so 0x12345 gives 0x2345. Cut to 25 bytes, the OS/2
    // header falls to the longer kind's branch and fails there too.
    testing_support::expectSniffs(
        bitmap::sniff, BitmapType,
        {
            {"8 bits", windows(127, 64, 8).size(54).bytes(), true, 127, 64, 256, "Bitmap", name},
            {"top-down", windows(127, uint32_t(-64), 4).bytes(), true, 127, 64, 16, "Bitmap", name},
            {"24 bits", windows(3, 2, 24).bytes(), true, 3, 2, Depth24, "Bitmap", name},
            {"16 bits", windows(3, 2, 16).bytes(), true, 3, 2, Depth15, "Bitmap", name},
            {"low words", windows(0x12345, 0x10040, 1).bytes(), true, 0x2345, 0x40, 2, "Bitmap",
             name},
            {"os/2 version 1", os2(435, 353, 4).bytes(), true, 435, 353, 16, "Bitmap", name},
            {"os/2 cut in its bit count", os2(435, 353, 4).cut(25).bytes(), false},
            {"cut in its bit count", windows(3, 2, 8).cut(29).bytes(), false},
            {"other signature", windows(3, 2, 8).text(0, "BA").bytes(), false},
        });
}

} // namespace
