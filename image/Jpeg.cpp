// image/Jpeg.cpp
// JPEG: the JFIF identifier of the application marker at offset 6; the size
// is not read.
#include "image/Jpeg.h"

namespace jpeg {

bool sniff(const ByteReader& bytes, Sniffed& facts)
{
    if (!bytes.matches(6, "JFIF"))
        return false;
    facts.type = JpegType;
    facts.width = 0;
    facts.height = 0;
    facts.depth = Depth24;
    facts.setShortName("JPEG+");
    facts.setDescription("Joint Photographic Experts Group (JPEG)");
    return true;
}

} // namespace jpeg
