// image/PixelConversion.cpp
// Changes of pixel form: true colours to palette indices through the two
// program-wide one-entry caches, palette entries to 15-bit pixels, and whole
// 24-bit lines into an image's own depth.
#include "image/Image.h"
#include "image/PixelPacking.h"

#include "base/Colour.h"

#include <algorithm>

QUARVIX_VECTOR_LOOP void pack24To15(const uint8_t* __restrict in, uint8_t* __restrict out,
                                    size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const unsigned word = pack15(in[3 * i] >> 3, in[3 * i + 1] >> 3, in[3 * i + 2] >> 3);
        out[2 * i] = uint8_t(word);
        out[2 * i + 1] = uint8_t(word >> 8);
    }
}

uint8_t Image::nearestIndex24(const uint8_t* pixel)
{
    ColourCaches& caches = context_.caches;
    if (caches.has24 && caches.key24[0] == pixel[0] && caches.key24[1] == pixel[1] &&
        caches.key24[2] == pixel[2])
        return caches.index24;
    const uint8_t index = matcher_.nearest24(pixel[0], pixel[1], pixel[2]);
    caches.key24[0] = pixel[0];
    caches.key24[1] = pixel[1];
    caches.key24[2] = pixel[2];
    caches.index24 = index;
    caches.has24 = true;
    return index;
}

uint8_t Image::nearestIndex15(uint16_t pixel)
{
    ColourCaches& caches = context_.caches;
    const uint16_t key = pixel & 0x7FFF;
    if (caches.has15 && caches.key15 == key)
        return caches.index15;
    const uint8_t index = matcher_.nearest15(key);
    caches.key15 = key;
    caches.index15 = index;
    caches.has15 = true;
    return index;
}

void Image::nearestIndices24(const uint8_t* pixels, uint8_t* indices, size_t count)
{
    // NOTE: only the pixels that begin the line with the cache's colour are
    // the cache's to answer: it may hold the answer of another matcher.
    // After the first question this matcher is asked, a pixel equal to the
    // one before it is simply asked again, which gives the same answer and
    // leaves the matcher as it was (see PaletteMatcher), without a test per
    // pixel that the processor cannot foresee.
    ColourCaches& caches = context_.caches;
    size_t i = 0;
    if (caches.has24) {
        for (; i < count && pixels[3 * i] == caches.key24[0] &&
               pixels[3 * i + 1] == caches.key24[1] && pixels[3 * i + 2] == caches.key24[2];
             ++i)
            indices[i] = caches.index24;
    }
    if (i == count)
        return;
    matcher_.nearestLine24(pixels + 3 * i, indices + i, count - i);
    const uint8_t* last = pixels + 3 * (count - 1);
    caches.key24[0] = last[0];
    caches.key24[1] = last[1];
    caches.key24[2] = last[2];
    caches.index24 = indices[count - 1];
    caches.has24 = true;
}

void Image::nearestIndices15(const uint8_t* pixels, uint8_t* indices, size_t count)
{
    ColourCaches& caches = context_.caches;
    bool has = caches.has15;
    uint16_t key = caches.key15;
    uint8_t index = caches.index15;
    for (size_t i = 0; i < count; ++i) {
        const auto pixel = uint16_t((pixels[2 * i] | pixels[2 * i + 1] << 8) & 0x7FFF);
        if (pixel != key || !has) {
            index = matcher_.nearest15(pixel);
            key = pixel;
            has = true;
        }
        indices[i] = index;
    }
    caches.has15 = has;
    caches.key15 = key;
    caches.index15 = index;
}

uint16_t Image::indexTo15(uint8_t index) const
{
    if (!palette_)
        return 0;
    const uint8_t* entry = palette_.get() + 3 * size_t(index); // green, red, blue
    return pack15(entry[0] >> 1u, entry[1] >> 1u, entry[2] >> 1u);
}

bool Image::convertLine24(const LineBuffer& line)
{
    if (!line.pixels)
        return true;
    const uint8_t* in = line.pixels.get();
    if (depth_ == Depth8) {
        if (!line8_.pixels)
            return true;
        nearestIndices24(in, line8_.pixels.get(), std::min(line.count, width_));
    } else if (depth_ == Depth15) {
        if (!line15_.pixels)
            return true;
        pack24To15(in, line15_.pixels.get(), std::min(line.count, width_));
    }
    return true;
}
