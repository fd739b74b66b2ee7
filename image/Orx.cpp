// image/Orx.cpp
// The program's own ORX pictures: the header (version below 100), the palette
// block of 8-bit pictures, then the lines, raw or as run records.
#include "image/Orx.h"

#include "image/NativeFormat.h"

#include <algorithm>
#include <cstring>

namespace {

/// Lines of 8-bit or 15-bit pixels, raw or run-length encoded; a picture of
/// another depth or compression has no line to give.
class OrxReader final : public LineReader {
public:
    explicit OrxReader(const Sniffed& facts)
        : width_(facts.width), depth_(facts.depth), compression_(facts.compression)
    {
    }

    bool read(FileReader& file, std::span<uint8_t> pixels) override
    {
        if (depth_ != Depth8 && depth_ != Depth15)
            return false;
        const size_t pixelBytes = depth_ == Depth8 ? 1 : 2;
        if (compression_ == native::Uncompressed) {
            // A line cut short by the end of the file is still delivered; the
            // next call finds the end.
            (void)file.read(pixels.data(), std::min(pixels.size(), pixelBytes * width_));
            return true;
        }
        if (compression_ == native::RunLength)
            return pixelBytes == 1 ? readRuns<1>(file, pixels) : readRuns<2>(file, pixels);
        return false;
    }

private:
    /// Run records (count, value of PixelBytes bytes) until the line is full.
    template <size_t PixelBytes> bool readRuns(FileReader& file, std::span<uint8_t> pixels)
    {
        for (;;) {
            if (file.ended())
                return false;
            uint8_t record[1 + PixelBytes]; // count, value low byte first
            if (file.read(record, sizeof record) != sizeof record)
                return false;
            // A run past the end of the line is cut there.
            const uint16_t count = std::min<uint16_t>(record[0], uint16_t(width_ - fillPosition_));
            uint8_t* out = pixels.data() + PixelBytes * size_t(fillPosition_);
            if constexpr (PixelBytes == 1) {
                std::memset(out, record[1], count);
            } else {
                // The 15-bit colour fields only: bit 15 carries no colour.
                for (uint16_t i = 0; i < count; ++i, out += 2) {
                    out[0] = record[1];
                    out[1] = uint8_t(record[2] & 0x7F);
                }
            }
            fillPosition_ = uint16_t(fillPosition_ + count);
            if (fillPosition_ == width_) {
                fillPosition_ = 0;
                return true;
            }
        }
    }

    uint16_t width_;
    ColorDepth depth_;
    uint8_t compression_;
    /// Pixels of the current line already filled by the runs.
    uint16_t fillPosition_ = 0;
};

} // namespace

namespace orx {

bool sniff(const ByteReader& bytes, Sniffed& facts)
{
    native::Header header;
    if (!native::decodeHeader(bytes.span(0, native::HeaderSize), header) ||
        native::isAnimationVersion(header.version))
        return false;
    facts.type = NativeType;
    facts.width = header.width;
    facts.height = header.height;
    facts.depth = header.depth;
    facts.hasCompression = true;
    facts.compression = header.compression;
    facts.start = native::HeaderSize;
    // NOTE: the number given with each allocation is the line its memory error names.
    if (header.depth == Depth8) {
        facts.lineForm = Depth8;
        facts.lineAllocationLine = 457;
        facts.paletteFollows = true;
        facts.start = native::HeaderSize + native::PaletteSize;
    } else if (header.depth == Depth15) {
        facts.lineForm = Depth15;
        facts.lineAllocationLine = 466;
    } else if (header.depth == Depth24) {
        facts.lineForm = Depth24;
        facts.lineAllocationLine = 473;
    }
    facts.setShortName("Ormund");
    facts.setDescription("Ormund Image Format v%d.0", header.version);
    return true;
}

std::unique_ptr<LineReader> makeReader(const Sniffed& facts, FatalReporter&)
{
    return std::make_unique<OrxReader>(facts);
}

} // namespace orx
