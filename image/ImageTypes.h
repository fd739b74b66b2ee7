// image/ImageTypes.h
// The image types, the line buffer and the colour caches that the image and
// the graphics output share.
#pragma once

#include "base/Bytes.h"
#include "base/ColorDepth.h"

#include <cstdint>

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
    uint16_t key15 = 0; ///< the colour fields, bit 15 clear
    uint8_t index15 = 0;
};
