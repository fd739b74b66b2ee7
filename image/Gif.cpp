// image/Gif.cpp
// GIF: the six-byte signature, then the logical screen descriptor with the
// width at 6, the height at 8 and the packed colour field at 10.
#include "image/Gif.h"

namespace gif {

bool sniff(const ByteReader& bytes, Sniffed& facts)
{
    uint16_t width = 0, height = 0;
    uint8_t packed = 0;
    if (!bytes.matches(0, "GIF") || !bytes.le16(6, width) || !bytes.le16(8, height) ||
        !bytes.byte(10, packed))
        return false;
    // The signature as text ends at a NUL, as the list shows it.
    const std::span<const uint8_t> signature = bytes.span(0, 6);
    int length = 0;
    while (length < 6 && signature[size_t(length)] != 0)
        ++length;
    const auto* text = reinterpret_cast<const char*>(signature.data());
    facts.type = GifType;
    facts.width = width;
    facts.height = height;
    facts.depth = ColorDepth(1 << ((packed & 7) + 1));
    std::snprintf(facts.shortName, sizeof facts.shortName, "%.*s", length, text);
    facts.setDescription("Graphic Interchange Format - %.*s", length, text);
    return true;
}

} // namespace gif
