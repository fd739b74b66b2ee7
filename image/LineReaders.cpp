// image/LineReaders.cpp
// The checks that every line request makes before the format's own reader
// delivers the next line into the buffer of the image's depth.
#include "image/Format.h"
#include "image/Image.h"

bool Image::readLine()
{
    endedByKey_ = false;
    // The checks of every call, in this order.
    if (uint16_t(lineIndex_) == uint16_t(height_ - 1))
        return false;
    if (openMode_ == OpenMode::Writing)
        return false;
    if (!file_ || source_.ended())
        return false;
    if (context_.pc.keyboard.keyWaiting()) {
        (void)context_.pc.keyboard.readKey();
        endedByKey_ = true;
        return false;
    }
    if (type_ != TargaType && type_ != VividType && type_ != NativeType && type_ != PVRayType)
        return false;

    LineBuffer& line = lineFor(depth_);
    if (!reader_ || !line.pixels)
        return false;
    const size_t pixelBytes = depth_ == Depth8 ? 1 : depth_ == Depth15 ? 2 : 3;
    if (!reader_->read(source_, std::span(line.pixels.get(), size_t(width_) * pixelBytes)))
        return false;
    line.count = width_;
    line.columnStep = 0;
    line.rowStep = 1;
    lineIndex_ = int16_t(uint16_t(lineIndex_ + 1));
    return true;
}
