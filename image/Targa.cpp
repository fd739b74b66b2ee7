// image/Targa.cpp
// Uncompressed true-colour Targa pictures: no identification field, no
// colour map, image type 2. The 18-byte header gives the width (12), the
// height (14), the pixel depth (16) and the image descriptor (17); the pixels
// follow it directly, blue, green, red[, alpha], or 5-5-5 words.
#include "image/Targa.h"

#include "base/Colour.h"
#include "base/Fatal.h"
#include "image/PixelPacking.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t Signature[5] = {0, 0, 2, 0, 0};
constexpr size_t HeaderSize = 18;
constexpr uint8_t TopFirst = 0x20;    ///< descriptor bit 5: the top line comes first
constexpr uint8_t RightToLeft = 0x10; ///< descriptor bit 4: pixels run right to left

/// Bytes per pixel of a pixel depth; 0 for a depth without a reader.
uint8_t pixelBytesOf(uint8_t bits)
{
    switch (bits) {
    case 15:
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

/// Converts one raw line into 24-bit pixels (green, red, blue), mirrored when
/// the file runs right to left.
void convertLine(const uint8_t* raw, uint8_t* out, uint16_t width, uint8_t pixelBytes,
                 bool rightToLeft)
{
    if (width == 0)
        return;
    ptrdiff_t step = 3;
    if (rightToLeft) {
        out += 3 * ptrdiff_t(width) - 3;
        step = -3;
    }
    if (pixelBytes == 2) {
        for (uint16_t i = 0; i < width; ++i, raw += 2, out += step) {
            const unsigned word = unsigned(raw[0]) | unsigned(raw[1]) << 8;
            out[0] = widen5(green15(word));
            out[1] = widen5(red15(word));
            out[2] = widen5(blue15(word));
        }
        return;
    }
    if (pixelBytes == 3 && !rightToLeft) {
        targa24ToLine24(raw, out, width);
        return;
    }
    for (uint16_t i = 0; i < width; ++i, raw += pixelBytes, out += step) {
        const uint8_t blue = raw[0];
        out[0] = raw[1];
        out[1] = raw[2];
        out[2] = blue;
    }
}

/// Lines at their places in the file, so that the top line comes first
/// whatever the origin.
///
/// NOTE: a file cut short delivers the lines it holds, the last of them
/// black from where the file ends, and then the picture ends, whatever size
/// its header claims. A file stored bottom line first keeps its shape
/// instead, black above the lines it holds, when it holds at least one whole
/// line; one that holds less is delivered as a file stored top line first.
class TargaReader final : public LineReader {
public:
    TargaReader(const Sniffed& facts, FatalReporter& reporter)
        : width_(facts.width), height_(facts.height), pixelBytes_(pixelBytesOf(facts.pixelBits)),
          descriptor_(facts.descriptor), lineSize_(size_t(width_) * pixelBytes_)
    {
        if (pixelBytes_ != 0)
            raw_ = reporter.allocate(lineSize_, "IMAGE", 1102);
    }

    bool read(FileReader& file, std::span<uint8_t> pixels) override
    {
        if (pixelBytes_ == 0 || pixels.size() < size_t(width_) * 3 || !lineFollows(file))
            return false;
        const uint8_t* raw = rawLine(file, 0, lineSize_);
        convertLine(raw, pixels.data(), width_, pixelBytes_, (descriptor_ & RightToLeft) != 0);
        ++next_;
        return true;
    }

    bool reads15() const override { return pixelBytes_ == 3 && !(descriptor_ & RightToLeft); }

    bool read15(FileReader& file, std::span<uint8_t> pixels, uint16_t first, uint16_t end) override
    {
        if (!reads15() || pixels.size() < size_t(width_) * 2 || first > end || end > width_ ||
            !lineFollows(file))
            return false;
        // Only the columns asked for are read: none of a line off the screen.
        if (first < end) {
            const size_t count = size_t(end - first);
            const uint8_t* raw = rawLine(file, size_t(first) * 3, count * 3);
            targa24To15(raw, pixels.data() + size_t(first) * 2, count);
        }
        ++next_;
        return true;
    }

    bool ended() const override { return laidOut_ && next_ >= lines_; }

private:
    /// True when the file has a next line to deliver; the first call learns
    /// from the file's size how many it has and in which order they come.
    bool lineFollows(FileReader& file)
    {
        if (!laidOut_) {
            laidOut_ = true;
            const uint64_t claimed = uint64_t(height_) * lineSize_;
            const uint64_t size = file.size();
            held_ = size > HeaderSize ? std::min(size - HeaderSize, claimed) : 0;
            fromBottom_ = !(descriptor_ & TopFirst);
            lines_ = height_;
            if (held_ < claimed && (!fromBottom_ || held_ < lineSize_)) {
                // Only the lines the file holds, the last one perhaps in part.
                fromBottom_ = false;
                lines_ = uint16_t((held_ + lineSize_ - 1) / lineSize_);
            }
        }
        return next_ < lines_;
    }

    /// `count` bytes from `skip` on of the next line's pixels: straight from
    /// the file's block when they lie in it whole, else copied into `raw_`,
    /// black where the file holds none of them.
    const uint8_t* rawLine(FileReader& file, size_t skip, size_t count)
    {
        const uint16_t fileLine = fromBottom_ ? uint16_t(height_ - 1 - next_) : next_;
        const uint64_t start = uint64_t(fileLine) * lineSize_ + skip;
        const uint64_t offset = HeaderSize + start;
        const size_t present = start < held_ ? size_t(std::min<uint64_t>(held_ - start, count)) : 0;
        if (present == count) {
            if (const uint8_t* raw = file.viewAt(offset, count).data())
                return raw;
        }
        const size_t got = present == 0 ? 0 : file.readAt(offset, raw_.get(), present);
        std::memset(raw_.get() + got, 0, count - got);
        return raw_.get();
    }

    uint16_t width_;
    uint16_t height_;
    uint8_t pixelBytes_;
    uint8_t descriptor_;
    size_t lineSize_;
    Bytes raw_;
    /// Learnt at the first line: the bytes of pixels the file holds, at most
    /// what the header claims; whether the lines are taken from the last in
    /// the file back; and how many lines are delivered.
    bool laidOut_ = false;
    uint64_t held_ = 0;
    bool fromBottom_ = false;
    uint16_t lines_ = 0;
    /// The index of the next line to deliver, counted from the top.
    uint16_t next_ = 0;
};

} // namespace

namespace targa {

bool sniff(const ByteReader& bytes, Sniffed& facts)
{
    uint16_t width = 0, height = 0;
    uint8_t bits = 0, descriptor = 0;
    if (!bytes.matches(0, std::string_view(reinterpret_cast<const char*>(Signature), 5)) ||
        !bytes.le16(12, width) || !bytes.le16(14, height) || !bytes.byte(16, bits) ||
        !bytes.byte(17, descriptor))
        return false;
    facts.type = TargaType;
    facts.width = width;
    facts.height = height;
    facts.depth = Depth24;
    facts.lineForm = Depth24;
    facts.lineAllocationLine = 497;
    facts.start = HeaderSize;
    facts.pixelBits = bits;
    facts.descriptor = descriptor;
    facts.setShortName("Targa");
    facts.setDescription("Targa 24-bit Image");
    return true;
}

std::unique_ptr<LineReader> makeReader(const Sniffed& facts, FatalReporter& reporter)
{
    return std::make_unique<TargaReader>(facts, reporter);
}

} // namespace targa
