// image/LineReaders.cpp
// The checks that every line request makes before the format's own reader
// delivers the next line into the buffer of the image's depth, or straight
// into a line of 15-bit pixels.
#include "image/Format.h"
#include "image/Image.h"
#include "image/PixelPacking.h"

#include <algorithm>

bool Image::lineMayFollow()
{
    endedByKey_ = false;
    // The checks of every call, in this order.
    if (uint16_t(lineIndex_) == uint16_t(height_ - 1))
        return false;
    if (openMode_ == OpenMode::Writing)
        return false;
    if (!file_ || source_.ended() || (reader_ && reader_->ended()))
        return false;
    if (context_.pc.keyboard.keyWaiting()) {
        (void)context_.pc.keyboard.readKey();
        endedByKey_ = true;
        return false;
    }
    return type_ == TargaType || type_ == VividType || type_ == NativeType || type_ == PVRayType;
}

void Image::lineDelivered(LineBuffer& line)
{
    line.count = width_;
    line.columnStep = 0;
    line.rowStep = 1;
    lineIndex_ = int16_t(uint16_t(lineIndex_ + 1));
}

bool Image::readLine()
{
    if (!lineMayFollow())
        return false;
    LineBuffer& line = lineFor(depth_);
    if (!reader_ || !line.pixels)
        return false;
    const size_t pixelBytes = depth_ == Depth8 ? 1 : depth_ == Depth15 ? 2 : 3;
    if (!reader_->read(source_, std::span(line.pixels.get(), size_t(width_) * pixelBytes)))
        return false;
    lineDelivered(line);
    return true;
}

bool Image::readLine15(std::span<uint8_t> pixels, uint16_t first, uint16_t end)
{
    if (!lineMayFollow())
        return false;
    if (depth_ != Depth24 || !reader_ || !line24_.pixels || pixels.size() < size_t(width_) * 2)
        return false;
    end = std::min(end, width_);
    first = std::min(first, end);
    if (reader_->reads15()) {
        if (!reader_->read15(source_, pixels, first, end))
            return false;
    } else {
        if (!reader_->read(source_, std::span(line24_.pixels.get(), size_t(width_) * 3)))
            return false;
        pack24To15(line24_.pixels.get() + size_t(first) * 3, pixels.data() + size_t(first) * 2,
                   size_t(end - first));
    }
    lineDelivered(line24_);
    return true;
}
