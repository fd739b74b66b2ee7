// image/Bitmap.cpp
// Windows and OS/2 bitmaps. The information header's size (offset 14) tells
// its kind: 12 bytes (OS/2 version 1) holds 16-bit width, height, planes and
// bit count at offsets 18 to 25; the longer kinds hold 32-bit width and
// height at 18 and 22 (a negative height is a top-down bitmap) and the bit
// count at 28.
#include "image/Bitmap.h"

#include <cstdlib>

namespace {

constexpr uint32_t CoreHeaderSize = 12;

} // namespace

namespace bitmap {

bool sniff(const ByteReader& bytes, Sniffed& facts)
{
    if (!bytes.matches(0, "BM"))
        return false;
    uint32_t headerSize = 0;
    uint16_t width = 0, bits = 0;
    uint32_t height = 0;
    if (bytes.has(0, 26) && bytes.le32(14, headerSize) && headerSize == CoreHeaderSize) {
        uint16_t height16 = 0;
        if (!bytes.le16(18, width) || !bytes.le16(20, height16) || !bytes.le16(24, bits))
            return false;
        height = height16;
    } else if (bytes.le16(18, width) && bytes.le32(22, height) && bytes.le16(28, bits)) {
        height = uint32_t(std::llabs(int64_t(int32_t(height))));
    } else {
        return false;
    }
    facts.type = BitmapType;
    facts.width = width;
    facts.height = uint16_t(height);
    facts.depth = colourCodeOfBits(bits);
    facts.setShortName("Bitmap");
    facts.setDescription("MS Windows, O2/2 Bitmap");
    return true;
}

} // namespace bitmap
