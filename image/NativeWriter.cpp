// image/NativeWriter.cpp
// Writes an ORX image: the header facts and line buffer of the output image,
// the header and palette block, and each line raw or run-length encoded.
#include "image/Image.h"

#include "driver/Options.h"
#include "image/NativeFormat.h"

namespace {

/// Run-length encodes `width` pixels of `PixelBytes` bytes each (1, or 2 for
/// 15-bit words compared whole) into records (count, value) with counts 1 to
/// 255, and writes them in as few writes as possible: one per line unless a
/// line's records outgrow the buffer. False when the file took less.
template <size_t PixelBytes>
bool encodeLine(pc::DosFile& file, const uint8_t* pixels, uint16_t width)
{
    constexpr size_t RecordBytes = 1 + PixelBytes;
    uint8_t buffer[8192];
    size_t used = 0;
    bool ok = true;
    auto valueAt = [](const uint8_t* p) -> unsigned {
        if constexpr (PixelBytes == 1)
            return p[0];
        else
            return unsigned(p[0]) | unsigned(p[1]) << 8;
    };
    auto emit = [&](unsigned count, unsigned value) {
        if (used + RecordBytes > sizeof buffer) {
            ok = ok && file.write(buffer, used);
            used = 0;
        }
        buffer[used] = uint8_t(count);
        buffer[used + 1] = uint8_t(value);
        if constexpr (PixelBytes == 2)
            buffer[used + 2] = uint8_t(value >> 8);
        used += RecordBytes;
    };

    unsigned count = 0;
    unsigned value = 0;
    for (uint16_t i = 0; i < width; ++i, pixels += PixelBytes) {
        const unsigned pixel = valueAt(pixels);
        if (count == 0) {
            value = pixel;
            count = 1;
        } else if (pixel == value) {
            if (++count == native::LongestRun) {
                emit(count, value);
                count = 0;
            }
        } else {
            emit(count, value);
            value = pixel;
            count = 1;
        }
    }
    if (count > 0)
        emit(count, value);
    if (used != 0)
        ok = ok && file.write(buffer, used);
    return ok;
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
    (void)file_->write(bytes.data(), bytes.size());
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
        return file_->write(line->pixels.get(), pixelBytes * width_);
    }
    if (compression_ == native::RunLength) {
        return pixelBytes == 1 ? encodeLine<1>(*file_, line->pixels.get(), width_)
                               : encodeLine<2>(*file_, line->pixels.get(), width_);
    }
    return true;
}
