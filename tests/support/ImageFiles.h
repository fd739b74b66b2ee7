// tests/support/ImageFiles.h
// Byte builders for small hand-made picture files: words in either byte
// order and the headers of Targa, ORX and Vivid files.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

/// A 16-bit word, low byte first.
inline std::string le16(uint16_t value)
{
    return {char(value & 0xFF), char(value >> 8)};
}

/// A 16-bit word, high byte first.
inline std::string be16(uint16_t value)
{
    return {char(value >> 8), char(value & 0xFF)};
}

/// The 18-byte header of an uncompressed true-colour Targa with no
/// identification field, no colour map and origin (0, 0). `descriptor` 0x20
/// stores the top line first, 0x10 each line right to left.
inline std::string targaHeader(uint16_t width, uint16_t height, uint8_t bits, uint8_t descriptor)
{
    std::string header = {0, 0, 2, 0, 0, 0, 0, 0}; // id length, map type, image type, map fields
    header += le16(0) + le16(0);                   // x and y origin
    header += le16(width) + le16(height);
    header += char(bits);
    header += char(descriptor);
    return header;
}

/// The 13-byte ORX header: signature, version (2 a picture, 100 an
/// animation), compression (0 raw, 1 run-length), width, height and depth
/// (256, -1 for 15-bit, -2 for 24-bit).
inline std::string orxHeader(uint8_t version, uint8_t compression, uint16_t width, uint16_t height,
                             int16_t depth)
{
    return std::string("ORMIX") + char(version) + char(compression) + le16(width) + le16(height) +
           le16(uint16_t(depth));
}

/// The 10-byte Vivid header: width, height, two unused words and 24, all
/// high byte first.
inline std::string vividHeader(uint16_t width, uint16_t height)
{
    return be16(width) + be16(height) + be16(0) + be16(0) + be16(24);
}

} // namespace testing_support
