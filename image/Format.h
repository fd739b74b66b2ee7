// image/Format.h
// What every format's loader offers: a sniff over the first bytes of a file
// that tells what it recognised, and for the displayable formats a reader of
// one line after another.
#pragma once

#include "image/ByteReader.h"
#include "image/ImageTypes.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

class FatalReporter;

/// What a sniff recognised in a file's first bytes. Names are fixed-size
/// text, so that sniffing allocates nothing.
struct Sniffed {
    ImageType type = UnknownType;
    char shortName[7] = {};    ///< at most 6 characters
    char description[40] = {}; ///< at most 39 characters
    uint16_t width = 0;
    uint16_t height = 0;
    ColorDepth depth = 0;
    /// Set by the ORX formats only; the others leave the image's as it is.
    bool hasCompression = false;
    uint8_t compression = 0;
    /// Set by the animation only.
    bool hasFrameCount = false;
    uint16_t frameCount = 0;
    /// The form of the line buffer the reader fills (0: none), and the line
    /// that a memory error for it names.
    ColorDepth lineForm = 0;
    uint16_t lineAllocationLine = 0;
    /// The 8-bit ORX palette follows the header and is read with it.
    bool paletteFollows = false;
    /// Where the file is left: the first byte of what the reader (or the
    /// animation player) takes first.
    uint64_t start = 0;
    /// Targa pixel depth (header offset 16) and image descriptor (offset 17).
    uint8_t pixelBits = 0;
    uint8_t descriptor = 0;

    void setShortName(const char* text);
    void setDescription(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

/// Reads the lines of one opening of a picture, top line first, keeping its
/// own state (positions, planes, runs) between calls.
class LineReader {
public:
    virtual ~LineReader() = default;
    /// Fills `pixels` (one line of the image's pixel form) with the next
    /// line; false when the line cannot be delivered.
    virtual bool read(FileReader& file, std::span<uint8_t> pixels) = 0;

    /// True when `read15` delivers this reader's lines.
    virtual bool reads15() const { return false; }
    /// Instead of `read`: puts the columns `first` to `end` (exclusive) of
    /// the next line into `pixels` (one line of 15-bit pixels), as `read`
    /// and `pack24To15` would, and moves on to the line after it; false
    /// when the line cannot be delivered.
    virtual bool read15(FileReader& file, std::span<uint8_t> pixels, uint16_t first, uint16_t end)
    {
        (void)file;
        (void)pixels;
        (void)first;
        (void)end;
        return false;
    }

    /// True when the lines delivered are all that the file holds, though the
    /// picture claims more: the next request ends the picture as the end of
    /// the file does.
    virtual bool ended() const { return false; }
};

/// One entry of the identification table.
struct Format {
    /// True when the first bytes are this format; fills `facts`.
    bool (*sniff)(const ByteReader& bytes, Sniffed& facts);
    /// The reader of a displayable format (none for the others).
    std::unique_ptr<LineReader> (*makeReader)(const Sniffed& facts, FatalReporter& reporter);
};

/// The colour code of a bit count read from a bitmap or PCX header: 24 bits
/// and more are true colour, 15 and 16 bits 32768 colours, fewer a power of two.
ColorDepth colourCodeOfBits(unsigned bits);

/// The formats in the order of the rules; the first whose sniff matches
/// decides. Formats without a signature of their own come last.
std::span<const Format> formats();

/// How many first bytes of a file the sniffs may look at: the PVRay rule
/// looks furthest, at the second line number of the widest picture.
inline constexpr size_t SniffBytes = 6 + 3 * size_t(UINT16_MAX) + 2;

/// Recognises `bytes` (a file's first SniffBytes, or all of a shorter file):
/// the facts of the first format that matches, UnknownType otherwise; the
/// entry that matched in `format` and how far the rules looked (see
/// ByteReader::reach) in `reach` when asked.
Sniffed sniffAll(std::span<const uint8_t> bytes, const Format** format = nullptr,
                 size_t* reach = nullptr);
