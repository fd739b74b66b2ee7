// image/NativeWriter.cpp
// Writes an ORX image: the header facts and line buffer of the output image,
// the header and palette block, and each line raw or run-length encoded.
#include "image/Image.h"

#include "driver/Options.h"
#include "image/NativeFormat.h"

#include <cstring>

namespace {

/// Collects encoded bytes and hands them to the file in as few writes as
/// possible: one per line unless a line's records outgrow the buffer.
class LineWriter {
public:
    explicit LineWriter(std::FILE* file) : file_(file) {}

    void put(const uint8_t* bytes, size_t count)
    {
        if (used_ + count > sizeof buffer_)
            flush();
        std::memcpy(buffer_ + used_, bytes, count);
        used_ += count;
    }

    /// Writes what is collected; false when the file took less.
    bool flush()
    {
        if (used_ != 0 && std::fwrite(buffer_, 1, used_, file_) != used_)
            ok_ = false;
        used_ = 0;
        return ok_;
    }

private:
    std::FILE* file_;
    uint8_t buffer_[8192];
    size_t used_ = 0;
    bool ok_ = true;
};

/// Run-length encodes `width` pixels of `pixelBytes` bytes each (1, or 2 for
/// 15-bit words compared whole): records (count, value), counts 1 to 255.
bool encodeLine(std::FILE* file, const uint8_t* pixels, uint16_t width, size_t pixelBytes)
{
    LineWriter writer(file);
    uint8_t record[3];
    uint8_t count = 0;
    auto emit = [&] {
        record[0] = count;
        writer.put(record, 1 + pixelBytes);
    };
    for (uint16_t i = 0; i < width; ++i, pixels += pixelBytes) {
        if (count == 0) {
            std::memcpy(record + 1, pixels, pixelBytes);
            count = 1;
        } else if (std::memcmp(record + 1, pixels, pixelBytes) == 0) {
            if (++count == native::LongestRun) {
                emit();
                count = 0;
            }
        } else {
            emit();
            std::memcpy(record + 1, pixels, pixelBytes);
            count = 1;
        }
    }
    if (count > 0)
        emit();
    return writer.flush();
}

} // namespace

void Image::prepareForWriting(uint16_t height, uint16_t width, ColorDepth depth,
                              uint8_t compression, uint8_t type)
{
    height_ = height;
    width_ = width;
    depth_ = depth;
    compression_ = compression;
    type_ = ImageType(type);
    if (depth == Depth8) {
        line8_.pixels = context_.reporter.allocate(width, "IMAGE", 1183);
        line8_.count = width;
    } else if (depth == Depth15) {
        line15_.pixels = context_.reporter.allocate(2 * size_t(width), "IMAGE", 1191);
        line15_.count = width;
    } else if (depth == Depth24) {
        line24_.pixels = context_.reporter.allocate(3 * size_t(width), "IMAGE", 1198);
        line24_.count = width;
    }
    if (type == NativeType) {
        shortName_ = "Ormund";
        description_ = "Ormund Image Format v2.0";
    }
}

void Image::writeHeader(const Options& options)
{
    if (type_ != NativeType || !file_)
        return;
    native::Header header;
    header.compression = compression_;
    header.width = width_;
    header.height = height_;
    header.depth = depth_;
    const auto bytes = native::encodeHeader(header);
    (void)std::fwrite(bytes.data(), 1, bytes.size(), file_);
    if (depth_ == Depth8) {
        if (!options.paletteFile.empty())
            (void)readPalette(options.paletteFile);
        else
            createPalette(options.paletteNumber);
        writePalette();
    }
}

bool Image::writeNativeLine()
{
    if (!file_)
        return true;
    const LineBuffer* line = depth_ == Depth8 ? &line8_ : depth_ == Depth15 ? &line15_ : nullptr;
    if (!line || !line->pixels)
        return true;
    const size_t pixelBytes = depth_ == Depth8 ? 1 : 2;
    if (compression_ == native::Uncompressed) {
        // NOTE: a short write is reported to the caller; the format itself has
        // no way to say so.
        return std::fwrite(line->pixels.get(), pixelBytes, width_, file_) == width_;
    }
    if (compression_ == native::RunLength)
        return encodeLine(file_, line->pixels.get(), width_, pixelBytes);
    return true;
}
