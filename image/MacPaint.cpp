// image/MacPaint.cpp
// MacPaint: a MacBinary header whose file type (offset 65) is PNTG. Its name
// is a length byte at offset 1 and the Macintosh file name from offset 2.
#include "image/MacPaint.h"

#include <algorithm>

namespace {

/// The rule looks at no more than the first 640 bytes.
constexpr size_t LookedAt = 640;
constexpr size_t FileTypeOffset = 65;
constexpr size_t NameOffset = 2;

} // namespace

namespace macPaint {

bool sniff(const ByteReader& bytes, Sniffed& facts)
{
    uint8_t first = 0;
    uint8_t nameLength = 0;
    if (!bytes.byte(0, first) || first != 0 || !bytes.matches(FileTypeOffset, "PNTG") ||
        !bytes.byte(1, nameLength))
        return false;
    // The name ends early at a NUL, and at the end of what the rule reads.
    const size_t available = std::min(bytes.size(), LookedAt) - NameOffset;
    const std::span<const uint8_t> name = bytes.span(NameOffset, available);
    size_t length = 0;
    while (length < nameLength && length < name.size() && name[length] != 0)
        ++length;
    facts.type = MacPaintType;
    facts.width = 576;
    facts.height = 720;
    facts.depth = 2;
    facts.setShortName("MAC");
    // NOTE: a long name is cut so that the description keeps its limit.
    facts.setDescription("MacPaint \"%.*s\"", int(length),
                         reinterpret_cast<const char*>(name.data()));
    return true;
}

} // namespace macPaint
