// image/Pvray.cpp
// PVRay dumps: width and height (little-endian words), then one record per
// line: its line number, width red bytes, width green bytes, width blue
// bytes. A file is a dump when its first two records are lines 0 and 1.
#include "image/Pvray.h"

#include "base/Fatal.h"

namespace {

constexpr size_t FirstRecord = 4;

/// Records taken in file order; the line numbers are not compared.
class PvrayReader final : public LineReader {
public:
    PvrayReader(const Sniffed& facts, FatalReporter& reporter) : width_(facts.width)
    {
        // NOTE: the number given with each allocation is the line its memory error names.
        red_ = reporter.allocate(width_, "IMAGE", 568);
        green_ = reporter.allocate(width_, "IMAGE", 571);
        blue_ = reporter.allocate(width_, "IMAGE", 574);
    }

    bool read(FileReader& file, std::span<uint8_t> pixels) override
    {
        if (pixels.size() < size_t(width_) * 3)
            return false;
        // A record cut short by the end of the file is still delivered; the
        // next call finds the end.
        uint8_t number[2];
        (void)file.read(number, 2);
        (void)file.read(red_.get(), width_);
        (void)file.read(green_.get(), width_);
        (void)file.read(blue_.get(), width_);
        uint8_t* out = pixels.data();
        for (uint16_t i = 0; i < width_; ++i, out += 3) {
            out[0] = green_[i];
            out[1] = red_[i];
            out[2] = blue_[i];
        }
        return true;
    }

private:
    uint16_t width_;
    Bytes red_;
    Bytes green_;
    Bytes blue_;
};

} // namespace

namespace pvray {

bool sniff(const ByteReader& bytes, Sniffed& facts)
{
    uint16_t width = 0, height = 0, firstLine = 0, secondLine = 0;
    if (!bytes.le16(0, width) || !bytes.le16(2, height) || !bytes.le16(4, firstLine) ||
        firstLine != 0 || !bytes.le16(6 + 3 * size_t(width), secondLine) || secondLine != 1)
        return false;
    facts.type = PVRayType;
    facts.width = width;
    facts.height = height;
    facts.depth = Depth24;
    facts.lineForm = Depth24;
    facts.lineAllocationLine = 562;
    facts.start = FirstRecord;
    facts.setShortName("PVRay");
    facts.setDescription("PVRay Ray Tracer");
    return true;
}

std::unique_ptr<LineReader> makeReader(const Sniffed& facts, FatalReporter& reporter)
{
    return std::make_unique<PvrayReader>(facts, reporter);
}

} // namespace pvray
