// image/Vivid.cpp
// Vivid ray-tracer pictures: five big-endian words (width, height, two unused,
// 24), then from offset 10 records of count, blue, green, red. Records follow
// one another without regard to lines.
#include "image/Vivid.h"

#include <algorithm>

namespace {

constexpr size_t HeaderSize = 10;
constexpr uint16_t Marker = 24;

/// Runs placed from the fill position on until a line is exactly full.
class VividReader final : public LineReader {
public:
    explicit VividReader(const Sniffed& facts) : width_(facts.width) {}

    bool read(FileReader& file, std::span<uint8_t> pixels) override
    {
        if (pixels.size() < size_t(width_) * 3)
            return false;
        for (;;) {
            if (file.ended())
                return false;
            uint8_t record[4]; // count, blue, green, red
            if (file.read(record, 4) != 4)
                return false;
            // A run past the end of the line is cut there; the rest is dropped.
            const uint16_t count = std::min<uint16_t>(record[0], uint16_t(width_ - fillPosition_));
            uint8_t* out = pixels.data() + 3 * size_t(fillPosition_);
            for (uint16_t i = 0; i < count; ++i, out += 3) {
                out[0] = record[2];
                out[1] = record[3];
                out[2] = record[1];
            }
            fillPosition_ = uint16_t(fillPosition_ + count);
            if (fillPosition_ == width_) {
                fillPosition_ = 0;
                return true;
            }
        }
    }

private:
    uint16_t width_;
    /// Pixels of the current line already filled.
    uint16_t fillPosition_ = 0;
};

} // namespace

namespace vivid {

bool sniff(const ByteReader& bytes, Sniffed& facts)
{
    uint16_t width = 0, height = 0, marker = 0;
    if (!bytes.has(0, HeaderSize) || !bytes.be16(8, marker) || marker != Marker ||
        !bytes.be16(0, width) || !bytes.be16(2, height))
        return false;
    facts.type = VividType;
    facts.width = width;
    facts.height = height;
    facts.depth = Depth24;
    facts.lineForm = Depth24;
    facts.lineAllocationLine = 526;
    facts.start = HeaderSize;
    facts.setShortName("Vivid");
    facts.setDescription("Vivid Ray Tracer (Alias)");
    return true;
}

std::unique_ptr<LineReader> makeReader(const Sniffed& facts, FatalReporter&)
{
    return std::make_unique<VividReader>(facts);
}

} // namespace vivid
