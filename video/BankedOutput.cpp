// video/BankedOutput.cpp
// Centring a picture, converting its lines to the mode's pixel form and
// writing them through the 64 KB window, one bank at a time.
#include "base/Options.h"
#include "image/Image.h"
#include "image/PixelPacking.h"
#include "video/Video.h"

#include <algorithm>
#include <cstring>

// Screen addressing: pixel (x, y) is at position p = width * y + x; its bank
// is p / bankSize and its offset p mod bankSize. A bank fills the whole 64 KB
// window: 65536 one-byte pixels in 256-colour modes, 32768 two-byte pixels in
// HiColor modes. No mode is wider than a bank, so a line touches at most two.

namespace {

constexpr const char* Module = "VIDEO";
constexpr uint16_t Line8Site = 114;
constexpr uint16_t Line15Site = 130;

} // namespace

void Video::prepare(Image& image, const Options& options)
{
    image_ = &image;
    originX_ = int16_t(uint16_t(width / 2) - uint16_t(image.width() / 2));
    originY_ = int16_t(uint16_t(height / 2) - uint16_t(image.height() / 2));
    penX_ = originX_;
    penY_ = originY_;
    line8_.pixels.reset();
    line15_.pixels.reset();
    line24_.pixels.reset();
    lineCapacity_ = 0;
    currentBank_ = 0;
    bankOffset_ = 0;
    selectedBank_ = 255;
    window_ = {};
    lineIndex_ = -1;

    if (colors == Depth8) {
        line8_.count = image.width();
        line8_.pixels = reporter_.allocate(image.width(), Module, Line8Site);
        lineCapacity_ = image.width();
        // The palette comes from the options for every picture, also for
        // pictures that bring their own.
        if (!options.paletteFile.empty())
            (void)image.readPalette(options.paletteFile);
        else
            image.createPalette(options.paletteNumber);
        image.mapPalette();
    } else if (colors == Depth15) {
        line15_.count = image.width();
        line15_.pixels = reporter_.allocate(size_t(image.width()) * 2, Module, Line15Site);
        lineCapacity_ = image.width();
        if (image.depth() == Depth8)
            image.mapPalette();
    }
}

LineBuffer* Video::displayLine()
{
    LineBuffer* display = colors == Depth8 ? &line8_ : colors == Depth15 ? &line15_ : nullptr;
    return display && display->pixels ? display : nullptr;
}

uint16_t Video::beginStore(LineBuffer& display, const LineBuffer& line)
{
    display.count = line.count;
    penX_ = int16_t(penX_ + line.columnStep);
    penY_ = int16_t(penY_ + line.rowStep);
    return line.pixels ? std::min(line.count, lineCapacity_) : 0;
}

Video::Columns Video::shownColumns(uint16_t count) const
{
    // The line being stored becomes line lineIndex + 1 (see writeLine).
    const int32_t y = int32_t(originY_) + uint16_t(lineIndex_ + 1);
    if (y < 0 || y >= int32_t(height))
        return {0, 0};
    const int32_t first = originX_ < 0 ? -int32_t(originX_) : 0;
    const int32_t end = std::min(int32_t(count), int32_t(width) - int32_t(originX_));
    if (end <= first)
        return {0, 0};
    return {uint16_t(first), uint16_t(end)};
}

uint8_t Video::storeLine15(const LineBuffer& line)
{
    if (LineBuffer* display = displayLine()) {
        const uint16_t count = beginStore(*display, line);
        const uint8_t* in = line.pixels.get();
        uint8_t* out = display->pixels.get();
        if (colors == Depth15) {
            const Columns shown = shownColumns(count);
            std::memcpy(out + 2 * size_t(shown.first), in + 2 * size_t(shown.first),
                        size_t(shown.end - shown.first) * 2);
        } else {
            image_->nearestIndices15(in, out, count);
        }
    }
    ++lineIndex_;
    return 1;
}

uint8_t Video::storeLine24(const LineBuffer& line)
{
    if (LineBuffer* display = displayLine()) {
        const uint16_t count = beginStore(*display, line);
        const uint8_t* in = line.pixels.get();
        uint8_t* out = display->pixels.get();
        if (colors == Depth15) {
            const Columns shown = shownColumns(count);
            pack24To15(in + 3 * size_t(shown.first), out + 2 * size_t(shown.first),
                       shown.end - shown.first);
        } else {
            image_->nearestIndices24(in, out, count);
        }
    }
    ++lineIndex_;
    return 1;
}

Video::PackedLine Video::packedLine() const
{
    if (colors != Depth15 || !line15_.pixels)
        return {};
    const Columns shown = shownColumns(lineCapacity_);
    return {std::span(line15_.pixels.get(), size_t(lineCapacity_) * 2), shown.first, shown.end};
}

uint8_t Video::storePacked15(const LineBuffer& line)
{
    if (colors == Depth15 && line15_.pixels)
        (void)beginStore(line15_, line);
    ++lineIndex_;
    return 1;
}

uint8_t Video::storeLine8(const LineBuffer& line)
{
    if (LineBuffer* display = displayLine()) {
        const uint16_t count = beginStore(*display, line);
        const uint8_t* in = line.pixels.get();
        uint8_t* out = display->pixels.get();
        const Columns shown = shownColumns(count);
        if (colors == Depth8) {
            std::memcpy(out + shown.first, in + shown.first, shown.end - shown.first);
        } else if (image_->palette()) {
            for (uint16_t i = shown.first; i < shown.end; ++i) {
                const uint16_t pixel = image_->indexTo15(in[i]);
                out[2 * i] = uint8_t(pixel);
                out[2 * i + 1] = uint8_t(pixel >> 8);
            }
        }
    }
    ++lineIndex_;
    return 1;
}

uint8_t Video::writeLine()
{
    const LineBuffer* display = displayLine();
    if (!display || bankSize == 0)
        return 1;
    // lineIndex counts the lines of a picture up to 65534: read it unsigned.
    const int32_t y = int32_t(originY_) + uint16_t(lineIndex_);
    if (y < 0 || y >= int32_t(height))
        return 1;
    // The part of the line that lands on the screen.
    const int32_t skip = originX_ < 0 ? -int32_t(originX_) : 0;
    const int32_t firstX = int32_t(originX_) + skip;
    const int32_t endX = std::min(int32_t(originX_) + int32_t(lineCapacity_), int32_t(width));
    if (endX <= firstX)
        return 1;
    uint32_t remaining = uint32_t(endX - firstX);

    const size_t bytesPerPixel = colors == Depth8 ? 1 : 2;
    const uint8_t* source = display->pixels.get() + size_t(skip) * bytesPerPixel;
    const uint8_t lastBank = bankOf(uint16_t(endX - 1), uint16_t(y));
    uint8_t bank = bankOf(uint16_t(firstX), uint16_t(y));
    uint32_t offset = offsetOf(uint16_t(firstX), uint16_t(y));
    selectBank(bank);
    while (remaining > 0) {
        const uint32_t run = std::min(remaining, bankSize - offset);
        const std::span<uint8_t> window = pc_.window.graphicsWindow();
        const size_t at = size_t(offset) * bytesPerPixel;
        const size_t bytes = size_t(run) * bytesPerPixel;
        if (at + bytes > window.size())
            break;
        std::memcpy(window.data() + at, source, bytes);
        source += bytes;
        remaining -= run;
        if (remaining > 0) {
            // The rest of the line starts the next bank at window offset 0.
            bank = uint8_t(bank + 1);
            selectBank(bank);
            offset = 0;
        }
    }
    currentBank_ = lastBank;
    return 1;
}

void Video::selectBank(uint8_t bank)
{
    if (bank == selectedBank_)
        return;
    switch (adapterKind) {
    case Tseng4000HiColor:
    case Tseng4000:
        // Read bank in the high four bits, write bank in the low four.
        pc_.bankPort.writeSegmentSelect(uint8_t(bank << 4 | (bank & 0x0F)));
        break;
    case VesaBios:
        // Window A, positioned in 64 KB units: the bank number itself.
        pc_.bios.vesaSetWindow(0, bank);
        break;
    default:
        break;
    }
    selectedBank_ = bank;
    window_ = pc_.window.graphicsWindow();
}

uint8_t Video::bankOf(uint16_t x, uint16_t y)
{
    const uint32_t position = uint32_t(width) * y + x;
    currentBank_ = uint8_t(bankSize ? position / bankSize : 0);
    return currentBank_;
}

uint32_t Video::offsetOf(uint16_t x, uint16_t y)
{
    const uint32_t position = uint32_t(width) * y + x;
    bankOffset_ = bankSize ? position % bankSize : 0;
    return bankOffset_;
}

void Video::clearAllBanks()
{
    if (width == 0 || height == 0 || bankSize == 0)
        return;
    const uint8_t lastBank = bankOf(uint16_t(width - 1), uint16_t(height - 1));
    for (unsigned bank = 0; bank <= lastBank; ++bank) {
        selectBank(uint8_t(bank));
        const std::span<uint8_t> window = pc_.window.graphicsWindow();
        std::fill(window.begin(), window.end(), 0);
    }
}

void Video::putPixel(uint16_t x, uint16_t y, uint16_t pixel)
{
    if (x >= width || y >= height)
        return;
    const uint32_t position = uint32_t(width) * y + x;
    currentBank_ = uint8_t(bankSize ? position / bankSize : 0);
    bankOffset_ = bankSize ? position % bankSize : 0;
    // The window stays where it is until the bank changes: an animation
    // draws mostly into the bank of its last pixel.
    if (currentBank_ != selectedBank_ || window_.empty()) {
        selectBank(currentBank_);
        window_ = pc_.window.graphicsWindow();
    }
    const size_t at = (size_t(bankOffset_) * 2) % 65536;
    if (at + 1 >= window_.size())
        return;
    window_[at] = uint8_t(pixel);
    window_[at + 1] = uint8_t(pixel >> 8);
}
