// image/NativeWriter.cpp
// Writes an ORX image: the header facts and line buffer of the output image,
// the header and palette block, and each line raw or run-length encoded.
#include "image/Image.h"

#include "base/Options.h"
#include "image/NativeFormat.h"
#include "image/PixelPacking.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace {

/// A pixel of `PixelBytes` bytes (1, or 2 for a 15-bit word compared whole).
template <size_t PixelBytes> unsigned pixelAt(const uint8_t* pixels, size_t i)
{
    if constexpr (PixelBytes == 1)
        return pixels[i];
    else
        return unsigned(pixels[2 * i]) | unsigned(pixels[2 * i + 1]) << 8;
}

/// The bits set in each byte value (the x86-64 baseline has no instruction
/// that counts them).
struct BitCounts {
    uint8_t ofByte[256] = {};
    constexpr BitCounts()
    {
        for (unsigned value = 0; value < 256; ++value)
            ofByte[value] =
                uint8_t((value & 1) + (value >> 1 & 1) + (value >> 2 & 1) + (value >> 3 & 1) +
                        (value >> 4 & 1) + (value >> 5 & 1) + (value >> 6 & 1) + (value >> 7 & 1));
    }
};
constexpr BitCounts Bits{};

/// Pixels compared at a time: 16 bytes of them.
template <size_t PixelBytes> constexpr size_t Lane = 16 / PixelBytes;

/// Bit j set where pixel `i + j` of a block differs from its successor, for
/// the `Lane` pixels of the block; pixel `i + Lane` must exist.
template <size_t PixelBytes> unsigned runEnds(const uint8_t* pixels, size_t i)
{
#if defined(__SSE2__)
    const auto load = [pixels](size_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + PixelBytes * at));
    };
    if constexpr (PixelBytes == 1)
        return ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(load(i), load(i + 1)))) & 0xFFFF;
    else
        return ~unsigned(_mm_movemask_epi8(
                   _mm_packs_epi16(_mm_cmpeq_epi16(load(i), load(i + 1)), _mm_setzero_si128()))) &
               0xFF;
#else
    unsigned ends = 0;
    for (size_t j = 0; j < Lane<PixelBytes>; ++j)
        ends |=
            unsigned(pixelAt<PixelBytes>(pixels, i + j) != pixelAt<PixelBytes>(pixels, i + j + 1))
            << j;
    return ends;
#endif
}

/// The layout `native::chooseRecordLayout` chose last.
native::RecordLayout chosenLayout = native::RecordLayout::Fastest;

#if defined(__GNUC__) && defined(__x86_64__)
#define QUARVIX_SHUFFLED_RECORDS 1

/// For each set of places where runs end in a block of eight pixels of
/// `PixelBytes` bytes (bit j: pixel j ends its run), the records of those
/// runs as byte shuffles of the block: `shuffle` picks the value bytes from
/// the pixels (or 0), `counts` adds each record's count; the first count
/// still lacks the pixels of its run before the block.
template <size_t PixelBytes> struct RecordPatterns {
    struct Pattern {
        alignas(16) uint8_t shuffle[32] = {};
        alignas(16) uint8_t counts[32] = {};
    };
    Pattern of[256];
    uint8_t records[256] = {};   ///< runs that end in the block
    uint8_t afterLast[256] = {}; ///< pixels after the last end

    constexpr RecordPatterns()
    {
        constexpr size_t RecordBytes = 1 + PixelBytes;
        for (unsigned ends = 0; ends < 256; ++ends) {
            Pattern& pattern = of[ends];
            for (uint8_t& byte : pattern.shuffle)
                byte = 0x80; // a zero byte
            unsigned k = 0;
            int previous = -1;
            for (int j = 0; j < 8; ++j) {
                if (!(ends >> j & 1))
                    continue;
                pattern.counts[RecordBytes * k] = uint8_t(j - previous);
                for (size_t byte = 0; byte < PixelBytes; ++byte)
                    pattern.shuffle[RecordBytes * k + 1 + byte] = uint8_t(PixelBytes * j + byte);
                previous = j;
                ++k;
            }
            records[ends] = uint8_t(k);
            afterLast[ends] = uint8_t(7 - previous);
        }
    }
};
template <size_t PixelBytes> constexpr RecordPatterns<PixelBytes> Patterns{};

/// The records of whole blocks of eight pixels from `i`, while the block's
/// last pixel has a successor before `end` and no run can reach the longest
/// record; up to 32 bytes are written past the records. Returns where the
/// records end.
template <size_t PixelBytes>
__attribute__((target("ssse3"))) uint8_t* shuffledRecords(const uint8_t* pixels, size_t& i,
                                                          size_t end, size_t& run, uint8_t* out)
{
    constexpr size_t RecordBytes = 1 + PixelBytes;
    const RecordPatterns<PixelBytes>& patterns = Patterns<PixelBytes>;
    for (; i + 8 < end && run + 8 < native::LongestRun; i += 8) {
        const auto* at = pixels + PixelBytes * i;
        __m128i here, next;
        unsigned ends = 0;
        if constexpr (PixelBytes == 1) {
            here = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
            next = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + 1));
            ends = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next))) & 0xFF;
        } else {
            here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
            ends = ~unsigned(_mm_movemask_epi8(
                       _mm_packs_epi16(_mm_cmpeq_epi16(here, next), _mm_setzero_si128()))) &
                   0xFF;
        }
        const auto& pattern = patterns.of[ends];
        const auto* shuffle = reinterpret_cast<const __m128i*>(pattern.shuffle);
        const auto* counts = reinterpret_cast<const __m128i*>(pattern.counts);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out),
            _mm_or_si128(_mm_shuffle_epi8(here, _mm_load_si128(shuffle)), _mm_load_si128(counts)));
        if constexpr (PixelBytes == 2) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                             _mm_or_si128(_mm_shuffle_epi8(here, _mm_load_si128(shuffle + 1)),
                                          _mm_load_si128(counts + 1)));
        }
        out[0] = uint8_t(out[0] + run); // overwritten later when no run ends
        out += RecordBytes * size_t(patterns.records[ends]);
        run = ends ? patterns.afterLast[ends] : run + 8;
    }
    return out;
}

bool shufflesRecords()
{
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported && chosenLayout == native::RecordLayout::Fastest;
}
#endif

/// Run-length encodes `width` pixels of `PixelBytes` bytes each into records
/// (count, value) with counts 1 to 255, and writes them in as few writes as
/// possible: one per line unless a line's records outgrow the buffer. False
/// when the file took less.
template <size_t PixelBytes>
bool encodeLine(pc::DosFile& file, const uint8_t* pixels, uint16_t width)
{
    // NOTE: photographs change colour at almost every pixel, so a test per
    // pixel of "does the run go on?" is a branch the processor cannot
    // foresee. Instead a block of pixels is compared with its successors at
    // once, and the block lays out a record for every place where a run
    // ends, as many records as the block has pixels, with no condition: the
    // output moves on by the number of runs that did end, and the records
    // beyond are overwritten by the next block. Pixel by pixel go only the
    // end of the line and the blocks where a run may reach the longest record.
    constexpr size_t RecordBytes = 1 + PixelBytes;
    constexpr size_t Block = Lane<PixelBytes>;
    constexpr size_t Chunk = 2048; // pixels encoded between checks of the buffer
    constexpr size_t Slack = 32;   // written past the records
    uint8_t buffer[(Chunk + Block) * RecordBytes * 2 + Slack];
    size_t used = 0;
    bool ok = true;

    // A record in one store, the byte after it overwritten by the next one
    // (the buffer has room beyond the records).
    const auto put = [](uint8_t* out, size_t count, unsigned value) {
        const uint32_t record = uint32_t(uint8_t(count)) | value << 8;
        std::memcpy(out, &record, sizeof record);
    };
    size_t run = 0; // pixels of the run going on, not yet written
    size_t i = 0;
    while (i < width) {
        if (used + (Chunk + Block) * RecordBytes + Slack > sizeof buffer) {
            ok = ok && file.write(buffer, used);
            used = 0;
        }
        uint8_t* out = buffer + used;
        const size_t end = std::min<size_t>(width, i + Chunk);
        // Whole blocks whose last pixel has a successor in the line, while
        // no run can reach the longest record.
#if defined(QUARVIX_SHUFFLED_RECORDS)
        if (shufflesRecords())
            out = shuffledRecords<PixelBytes>(pixels, i, end, run, out);
#endif
        for (; i + Block < end && run + Block < native::LongestRun; i += Block) {
            const unsigned ends = runEnds<PixelBytes>(pixels, i);
            // The first run to end began `run` pixels before the block.
            size_t previous = 0 - run - 1;
            unsigned left = ends | 1u << (Block - 1);
#pragma GCC unroll 16
            for (size_t k = 0; k < Block; ++k) {
                const auto at = size_t(std::countr_zero(left));
                put(out + k * RecordBytes, at - previous, pixelAt<PixelBytes>(pixels, i + at));
                previous = at;
                left &= left - 1;
                left |= 1u << (Block - 1); // past the last end: the block's last pixel
            }
            out += size_t(Bits.ofByte[ends & 0xFF] + Bits.ofByte[ends >> 8]) * RecordBytes;
            run = ends ? Block - size_t(std::bit_width(ends)) : run + Block;
        }
        // Then one block pixel by pixel, or the rest of the chunk.
        const size_t stop = std::min(end, i + Block);
        for (; i < stop; ++i) {
            ++run;
            const bool ends = i + 1 == width ||
                              pixelAt<PixelBytes>(pixels, i) != pixelAt<PixelBytes>(pixels, i + 1);
            if (ends || run == native::LongestRun) {
                put(out, run, pixelAt<PixelBytes>(pixels, i));
                out += RecordBytes;
                run = 0;
            }
        }
        used = size_t(out - buffer);
    }
    if (used != 0)
        ok = ok && file.write(buffer, used);
    return ok;
}

} // namespace

void native::chooseRecordLayout(RecordLayout layout)
{
    chosenLayout = layout;
}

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
