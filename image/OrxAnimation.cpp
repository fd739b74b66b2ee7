// image/OrxAnimation.cpp
// ORX animations: the image header with a version of 100 or more, then the
// frame count; the frame stream begins at offset 15.
#include "image/OrxAnimation.h"

#include "image/NativeFormat.h"

namespace orxAnimation {

bool sniff(const ByteReader& bytes, Sniffed& facts)
{
    native::Header header;
    if (!native::decodeHeader(bytes.span(0, native::HeaderSize), header) ||
        !native::isAnimationVersion(header.version))
        return false;
    uint16_t frames = 0;
    facts.type = NativeAnimationType;
    facts.width = header.width;
    facts.height = header.height;
    facts.depth = header.depth;
    facts.hasCompression = true;
    facts.compression = header.compression;
    facts.hasFrameCount = true;
    facts.frameCount = bytes.le16(13, frames) ? frames : 0;
    facts.start = native::AnimationHeaderSize;
    facts.setShortName("ORMAV");
    facts.setDescription("Ormund Animation Format v%d.0", header.version - 99);
    return true;
}

} // namespace orxAnimation
