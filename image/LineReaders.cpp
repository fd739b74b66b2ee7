// image/LineReaders.cpp
// Reads one line of a Targa, Vivid, ORX or PVRay picture into the line buffer
// of the image's depth, top line first.
#include "image/Image.h"
#include "image/NativeFormat.h"

#include <algorithm>
#include <cstring>
#include <sys/types.h>

namespace {

/// Bytes of the Targa header; the pixels follow it directly, because the
/// signature rules out an identification field and a colour map.
constexpr off_t TargaHeaderSize = 18;
constexpr uint8_t TargaTopFirst = 0x20;    ///< descriptor bit 5: the top line comes first
constexpr uint8_t TargaRightToLeft = 0x10; ///< descriptor bit 4: pixels run right to left

/// A 5-bit channel widened to 8 bits, its top bits repeated below.
inline uint8_t widen5(unsigned value)
{
    return uint8_t(value << 3 | value >> 2);
}

/// Converts one raw Targa line (blue, green, red[, alpha] or 5-5-5 words) into
/// 24-bit pixels (green, red, blue), mirrored when the file runs right to left.
void convertTargaLine(const uint8_t* raw, uint8_t* out, uint16_t width, uint8_t pixelBytes,
                      bool rightToLeft)
{
    if (width == 0)
        return;
    ptrdiff_t step = 3;
    if (rightToLeft) {
        out += 3 * ptrdiff_t(width) - 3;
        step = -3;
    }
    switch (pixelBytes) {
    case 2:
        for (uint16_t i = 0; i < width; ++i, raw += 2, out += step) {
            const unsigned word = unsigned(raw[0]) | unsigned(raw[1]) << 8;
            out[0] = widen5(word >> 5 & 0x1F);
            out[1] = widen5(word >> 10 & 0x1F);
            out[2] = widen5(word & 0x1F);
        }
        break;
    case 3:
    case 4:
        for (uint16_t i = 0; i < width; ++i, raw += pixelBytes, out += step) {
            const uint8_t blue = raw[0];
            out[0] = raw[1];
            out[1] = raw[2];
            out[2] = blue;
        }
        break;
    default:
        break;
    }
}

/// The 15-bit colour fields of a word read from a file, low byte first.
inline void storeColour15(uint8_t* out, uint8_t low, uint8_t high)
{
    out[0] = low;
    out[1] = uint8_t(high & 0x7F);
}

} // namespace

bool Image::readLine()
{
    // The checks of every call, in this order.
    if (uint16_t(lineIndex_) == uint16_t(height_ - 1))
        return false;
    if (openMode_ == OpenForWriting)
        return false;
    if (!file_ || file_->atEnd())
        return false;
    if (context_.pc.keyboard.keyWaiting()) {
        (void)context_.pc.keyboard.readKey();
        return false;
    }
    if (type_ != TargaType && type_ != VividType && type_ != NativeType && type_ != PVRayType)
        return false;

    if (lineIndex_ == -1)
        fillPosition_ = 0;

    LineBuffer* line = nullptr;
    switch (type_) {
    case TargaType: {
        line = &line24_;
        if (!line->pixels)
            return false;
        if (lineIndex_ == -1) {
            // Pixel depth (offset 16) and image descriptor (offset 17).
            uint8_t layout[2] = {24, 0};
            if (!file_->seek(16) || file_->read(layout, 2) != 2)
                return false;
            targaDescriptor_ = layout[1];
            switch (layout[0]) {
            case 15:
            case 16:
                targaPixelBytes_ = 2;
                break;
            case 24:
                targaPixelBytes_ = 3;
                break;
            case 32:
                targaPixelBytes_ = 4;
                break;
            default:
                targaPixelBytes_ = 0;
                break;
            }
            const size_t size = size_t(width_) * targaPixelBytes_;
            if (!targaLine_ || targaLineSize_ != size) {
                targaLine_ = context_.reporter.allocate(size, "IMAGE", 1102);
                targaLineSize_ = size;
            }
        }
        if (targaPixelBytes_ == 0)
            return false;
        // Seek to the line that is shown next, so that the top line comes first
        // whatever the file's origin.
        const uint16_t next = uint16_t(lineIndex_ + 1);
        const uint16_t fileLine =
            (targaDescriptor_ & TargaTopFirst) ? next : uint16_t(height_ - 1 - next);
        const int64_t offset = TargaHeaderSize + int64_t(fileLine) * int64_t(targaLineSize_);
        if (!file_->seek(offset))
            return false;
        // A line cut short by the end of the file is still delivered; the next
        // call finds the end-of-file indicator.
        (void)file_->read(targaLine_.get(), targaLineSize_);
        convertTargaLine(targaLine_.get(), line->pixels.get(), width_, targaPixelBytes_,
                         (targaDescriptor_ & TargaRightToLeft) != 0);
        break;
    }

    case VividType: {
        line = &line24_;
        if (!line->pixels)
            return false;
        uint8_t* pixels = line->pixels.get();
        for (;;) {
            if (file_->atEnd())
                return false;
            uint8_t record[4]; // count, blue, green, red
            if (file_->read(record, 4) != 4)
                return false;
            // A run past the end of the line is cut there; the rest is dropped.
            const uint16_t count = std::min<uint16_t>(record[0], uint16_t(width_ - fillPosition_));
            uint8_t* out = pixels + 3 * size_t(fillPosition_);
            for (uint16_t i = 0; i < count; ++i, out += 3) {
                out[0] = record[2];
                out[1] = record[3];
                out[2] = record[1];
            }
            fillPosition_ = uint16_t(fillPosition_ + count);
            if (fillPosition_ == width_) {
                fillPosition_ = 0;
                break;
            }
        }
        break;
    }

    case NativeType: {
        if (depth_ == Depth8)
            line = &line8_;
        else if (depth_ == Depth15)
            line = &line15_;
        else
            return false;
        if (!line->pixels)
            return false;
        uint8_t* pixels = line->pixels.get();
        const size_t pixelBytes = depth_ == Depth8 ? 1 : 2;
        if (compression_ == native::Uncompressed) {
            (void)file_->read(pixels, pixelBytes * width_);
        } else if (compression_ == native::RunLength) {
            for (;;) {
                if (file_->atEnd())
                    return false;
                uint8_t record[3]; // count, value (1 or 2 bytes, low byte first)
                if (file_->read(record, 1 + pixelBytes) != 1 + pixelBytes)
                    return false;
                const uint16_t count =
                    std::min<uint16_t>(record[0], uint16_t(width_ - fillPosition_));
                if (pixelBytes == 1) {
                    std::memset(pixels + fillPosition_, record[1], count);
                } else {
                    uint8_t* out = pixels + 2 * size_t(fillPosition_);
                    for (uint16_t i = 0; i < count; ++i, out += 2)
                        storeColour15(out, record[1], record[2]);
                }
                fillPosition_ = uint16_t(fillPosition_ + count);
                if (fillPosition_ == width_) {
                    fillPosition_ = 0;
                    break;
                }
            }
        } else {
            return false;
        }
        break;
    }

    case PVRayType: {
        line = &line24_;
        if (!line->pixels || !redPlane_ || !greenPlane_ || !bluePlane_)
            return false;
        uint8_t number[2]; // the line number: lines are taken in file order
        (void)file_->read(number, 2);
        (void)file_->read(redPlane_.get(), width_);
        (void)file_->read(greenPlane_.get(), width_);
        (void)file_->read(bluePlane_.get(), width_);
        uint8_t* out = line->pixels.get();
        const uint8_t* red = redPlane_.get();
        const uint8_t* green = greenPlane_.get();
        const uint8_t* blue = bluePlane_.get();
        for (uint16_t i = 0; i < width_; ++i, out += 3) {
            out[0] = green[i];
            out[1] = red[i];
            out[2] = blue[i];
        }
        break;
    }

    default:
        return false;
    }

    line->count = width_;
    line->columnStep = 0;
    line->rowStep = 1;
    lineIndex_ = int16_t(uint16_t(lineIndex_ + 1));
    return true;
}
