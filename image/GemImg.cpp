// image/GemImg.cpp
// GEM IMG: big-endian words version 1, header length 8 words, one plane,
// then pattern length, pixel width and height, and the picture's width (12)
// and height (14).
#include "image/GemImg.h"

namespace gemImg {

bool sniff(const ByteReader& bytes, Sniffed& facts)
{
    uint16_t version = 0, headerWords = 0, planes = 0, width = 0, height = 0;
    if (!bytes.be16(0, version) || version != 1 || !bytes.be16(2, headerWords) ||
        headerWords != 8 || !bytes.be16(4, planes) || planes != 1 || !bytes.be16(12, width) ||
        !bytes.be16(14, height))
        return false;
    facts.type = GemImgType;
    facts.width = width;
    facts.height = height;
    facts.depth = 2;
    facts.setShortName("IMG");
    facts.setDescription("Digital Research GEM/IMG");
    return true;
}

} // namespace gemImg
