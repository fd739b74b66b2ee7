// image/NativeWriter.cpp
// Writes an ORX image: the header facts and line buffer of the output image,
// the header and palette block, and each line raw or run-length encoded.
#include "image/Image.h"

#include "base/Options.h"
#include "image/NativeFormat.h"

#include <algorithm>

namespace {

/// Run-length encodes `width` pixels of `PixelBytes` bytes each (1, or 2 for
/// 15-bit words compared whole) into records (count, value) with counts 1 to
/// 255, and writes them in as few writes as possible: one per line unless a
/// line's records outgrow the buffer. False when the file took less.
template <size_t PixelBytes>
bool encodeLine(pc::DosFile& file, const uint8_t* pixels, uint16_t width)
{
    // NOTE: photographs change colour at almost every pixel, so a test per
    // pixel of "does the run go on?" is a branch the processor cannot
    // foresee. Instead every pixel writes the record of its run where the
    // next record goes, and the position moves on only where the run ends
    // (a different pixel follows, the line ends, or the count reaches 255).
    constexpr size_t RecordBytes = 1 + PixelBytes;
    constexpr size_t Chunk = 2048; // pixels encoded between checks of the buffer
    uint8_t buffer[Chunk * RecordBytes * 2];
    size_t used = 0;
    bool ok = true;
    auto valueAt = [pixels](size_t i) -> unsigned {
        if constexpr (PixelBytes == 1)
            return pixels[i];
        else
            return unsigned(pixels[2 * i]) | unsigned(pixels[2 * i + 1]) << 8;
    };

    // The run of pixel i started at pixel runStart, so its count is
    // i - runStart + 1; it ends where the next pixel differs, and a run of
    // 255 ends to start another.
    size_t runStart = 0;
    for (size_t start = 0; start < width; start += Chunk) {
        if (used + Chunk * RecordBytes > sizeof buffer) {
            ok = ok && file.write(buffer, used);
            used = 0;
        }
        const size_t end = std::min<size_t>(width, start + Chunk);
        // The last pixel of the line has no successor: it ends its run.
        const size_t last = end == width ? end - 1 : end;
        uint8_t* out = buffer + used;
        unsigned value = valueAt(start);
        for (size_t i = start; i < last; ++i) {
            const unsigned next = valueAt(i + 1);
            const size_t count = i - runStart + 1;
            out[0] = uint8_t(count);
            out[1] = uint8_t(value);
            if constexpr (PixelBytes == 2)
                out[2] = uint8_t(value >> 8);
            // Arithmetic rather than conditions, so that the compiler does
            // not turn them back into branches; only the rare longest run
            // takes one.
            size_t ends = value != next;
            if (__builtin_expect(count == native::LongestRun, 0))
                ends = 1;
            out += ends * RecordBytes;
            runStart += (i + 1 - runStart) & (0 - ends);
            value = next;
        }
        if (last != end) {
            out[0] = uint8_t(last - runStart + 1);
            out[1] = uint8_t(value);
            if constexpr (PixelBytes == 2)
                out[2] = uint8_t(value >> 8);
            out += RecordBytes;
        }
        used = size_t(out - buffer);
    }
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
