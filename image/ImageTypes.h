// image/ImageTypes.h
// The pixel forms, colour depths and image types that every part of the
// program shares, and the line buffer.
#pragma once

#include "text/ErrorReporter.h"

#include <cstdint>

/// A 16-bit signed colour code: 256, -1 and -2 are the three pixel forms;
/// other values are colour counts of formats that are only identified.
using ColorDepth = int16_t;
inline constexpr ColorDepth Depth8 = 256;  ///< one palette index byte per pixel
inline constexpr ColorDepth Depth15 = -1;  ///< 16-bit little-endian word, red 10-14, green 5-9, blue 0-4
inline constexpr ColorDepth Depth24 = -2;  ///< 3 bytes: green, red, blue

enum ImageType : uint8_t {
    UnknownType = 0,
    TargaType = 1,
    GifType = 2,
    VividType = 3,
    NativeType = 4,
    PVRayType = 5,
    BitmapType = 6,
    JpegType = 7,
    PcxType = 8,
    MacPaintType = 9,
    GemImgType = 10,
    NativeAnimationType = 11,
};

/// One line of pixels; the storage belongs to the object holding the buffer.
struct LineBuffer {
    uint16_t count = 0;
    uint8_t columnStep = 0;
    uint8_t rowStep = 0;
    Bytes pixels;
};

/// The two program-wide one-entry caches in front of the palette matcher.
struct ColourCaches {
    bool has24 = false;
    uint8_t key24[3] = {}; ///< green, red, blue
    uint8_t index24 = 0;
    bool has15 = false;
    uint16_t key15 = 0;    ///< the colour fields, bit 15 clear
    uint8_t index15 = 0;
};
