// image/Pcx.cpp
// PC Paintbrush: manufacturer byte 10, the version at 1, bits per pixel at 3,
// the image window as four words (left, top, right, bottom) at 4 to 11, and
// the plane count at 65 in the 128-byte header.
#include "image/Pcx.h"

namespace {

constexpr uint8_t Manufacturer = 10;
constexpr size_t PlanesOffset = 65;

} // namespace

namespace pcx {

bool sniff(const ByteReader& bytes, Sniffed& facts)
{
    uint8_t manufacturer = 0, version = 0, bits = 0;
    uint16_t left = 0, top = 0, right = 0, bottom = 0;
    if (!bytes.byte(0, manufacturer) || manufacturer != Manufacturer || !bytes.byte(1, version) ||
        !bytes.byte(3, bits) || !bytes.le16(4, left) || !bytes.le16(6, top) ||
        !bytes.le16(8, right) || !bytes.le16(10, bottom))
        return false;
    // The colours come from the bits of all planes together; the oldest files
    // leave the plane count 0, meaning one plane, and a file cut before it
    // counts as one plane too.
    uint8_t planes = 0;
    if (!bytes.byte(PlanesOffset, planes) || planes == 0)
        planes = 1;
    facts.type = PcxType;
    facts.width = uint16_t(right - left + 1);
    facts.height = uint16_t(bottom - top + 1);
    facts.depth = colourCodeOfBits(unsigned(bits) * planes);
    facts.setShortName("PCX");
    facts.setDescription("PC Paintbrush v%d", version);
    return true;
}

} // namespace pcx
