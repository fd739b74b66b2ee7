// image/NativeFormat.h
// The ORX file format, image and animation variants: the one description of
// its layout that every reader and writer of the program uses.
//
// All numbers are little-endian.
//   Image header, 13 bytes: "ORMIX", version (0..99; the writer stores 2),
//   compression (0 none, 1 RLE), width, height, depth (256 or -1).
//   8-bit images: a 768-byte palette block follows (green, red, blue, 0..63).
//   Then height lines, top first. Raw: width bytes or width 15-bit words.
//   RLE: records (count, value) whose counts add up to exactly width; the
//   value is 1 byte (8-bit) or a 15-bit word (2 bytes).
//   Animation header, 15 bytes: as the image header with version 100 or more,
//   then the frame count. The frame stream follows: code 0 + pixel word,
//   code 1 + skip count word, code 2 (end of frame); other codes are ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace native {

inline constexpr char Signature[5] = {'O', 'R', 'M', 'I', 'X'};
inline constexpr size_t HeaderSize = 13;
inline constexpr size_t AnimationHeaderSize = 15;
inline constexpr size_t PaletteSize = 768;
inline constexpr uint8_t WrittenVersion = 2;
inline constexpr uint8_t FirstAnimationVersion = 100;
inline constexpr uint8_t Uncompressed = 0;
inline constexpr uint8_t RunLength = 1;
inline constexpr uint8_t LongestRun = 255;

enum FrameCode : uint8_t { DrawPixel = 0, SkipPixels = 1, EndOfFrame = 2 };

/// How the run-length encoder lays out the records of whole blocks of
/// pixels: by byte shuffles where the processor has them, else by the plain
/// loop that every processor runs. Both write the same bytes.
enum class RecordLayout : uint8_t { Fastest, Plain };
/// The layout of the lines encoded from now on; Fastest unless chosen
/// otherwise, so that the plain loop can be checked on any processor.
void chooseRecordLayout(RecordLayout layout);

/// The fields of the image header (and the first 13 bytes of an animation's).
struct Header {
    uint8_t version = WrittenVersion;
    uint8_t compression = Uncompressed;
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t depth = 0;
    uint16_t frameCount = 0; ///< animations only
};

inline bool isAnimationVersion(uint8_t version)
{
    return version >= FirstAnimationVersion;
}

/// The 13 header bytes of an image.
inline std::array<uint8_t, HeaderSize> encodeHeader(const Header& header)
{
    const auto depth = uint16_t(header.depth);
    return {uint8_t(Signature[0]),  uint8_t(Signature[1]),       uint8_t(Signature[2]),
            uint8_t(Signature[3]),  uint8_t(Signature[4]),       header.version,
            header.compression,     uint8_t(header.width),       uint8_t(header.width >> 8),
            uint8_t(header.height), uint8_t(header.height >> 8), uint8_t(depth),
            uint8_t(depth >> 8)};
}

/// Reads a header from the first bytes of a file: false unless there are at
/// least 13 bytes starting with the signature. The frame count is read when
/// 15 bytes are given.
inline bool decodeHeader(std::span<const uint8_t> bytes, Header& header)
{
    if (bytes.size() < HeaderSize)
        return false;
    for (size_t i = 0; i < sizeof Signature; ++i) {
        if (bytes[i] != uint8_t(Signature[i]))
            return false;
    }
    header.version = bytes[5];
    header.compression = bytes[6];
    header.width = uint16_t(bytes[7] | bytes[8] << 8);
    header.height = uint16_t(bytes[9] | bytes[10] << 8);
    header.depth = int16_t(uint16_t(bytes[11] | bytes[12] << 8));
    if (bytes.size() >= AnimationHeaderSize)
        header.frameCount = uint16_t(bytes[13] | bytes[14] << 8);
    return true;
}

} // namespace native
