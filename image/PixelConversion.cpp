// image/PixelConversion.cpp
// Changes of pixel form: true colours to palette indices through the two
// program-wide one-entry caches, palette entries to 15-bit pixels, and whole
// 24-bit lines into an image's own depth.
#include "image/Image.h"

#include <algorithm>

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

uint16_t Image::indexTo15(uint8_t index) const
{
    if (!palette_)
        return 0;
    const uint8_t* entry = palette_.get() + 3 * size_t(index); // green, red, blue
    return uint16_t((entry[1] >> 1) << 10 | (entry[0] >> 1) << 5 | entry[2] >> 1);
}

bool Image::convertLine24(const LineBuffer& line)
{
    if (!line.pixels)
        return true;
    const uint8_t* in = line.pixels.get();
    if (depth_ == Depth8) {
        if (!line8_.pixels)
            return true;
        const uint16_t count = std::min(line.count, width_);
        uint8_t* out = line8_.pixels.get();
        for (uint16_t i = 0; i < count; ++i, in += 3)
            out[i] = nearestIndex24(in);
    } else if (depth_ == Depth15) {
        if (!line15_.pixels)
            return true;
        const uint16_t count = std::min(line.count, width_);
        uint8_t* out = line15_.pixels.get();
        for (uint16_t i = 0; i < count; ++i, in += 3, out += 2) {
            const unsigned word =
                unsigned(in[1] >> 3) << 10 | unsigned(in[0] >> 3) << 5 | unsigned(in[2] >> 3);
            out[0] = uint8_t(word);
            out[1] = uint8_t(word >> 8);
        }
    }
    return true;
}
