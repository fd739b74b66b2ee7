// image/Identify.cpp
// Format identification: which of the eleven formats a file is, its size and
// colours, the buffers its line reader needs, and where that reader starts.
#include "image/Image.h"
#include "image/NativeFormat.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

/// Reads from the file at an absolute offset. Every read succeeds in full or
/// fails: bytes beyond the end of the file never take part in a test.
class FileProbe {
public:
    explicit FileProbe(pc::DosFile& file) : file_(file) {}

    bool seek(long offset) { return file_.seek(offset); }

    /// Up to `count` bytes from `offset`; returns how many there were.
    size_t readSome(long offset, uint8_t* out, size_t count)
    {
        return seek(offset) ? file_.read(out, count) : 0;
    }

    bool readAt(long offset, uint8_t* out, size_t count)
    {
        return readSome(offset, out, count) == count;
    }

private:
    pc::DosFile& file_;
};

uint16_t littleEndian(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}
uint16_t bigEndian(const uint8_t* bytes)
{
    return uint16_t(bytes[0] << 8 | bytes[1]);
}
uint32_t littleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

/// The colour code of a bit count read from a bitmap or PCX header: 24 bits
/// are true colour, fewer than 15 bits a power of two.
ColorDepth colourCodeOfBits(unsigned bits)
{
    // NOTE: counts that do not fit the 16-bit colour code are shown by the
    // nearest pixel form: 15 and 16 bits as 32768 colours, more as 16.8m.
    if (bits == 24 || bits > 16)
        return Depth24;
    if (bits >= 15)
        return Depth15;
    return ColorDepth(1 << bits);
}

std::string formatted(const char* format, int value)
{
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Offsets of the headers, as the formats define them.
constexpr size_t MacPaintBufferSize = 640;
constexpr size_t MacBinaryTypeOffset = 65;
constexpr size_t PcxHeaderSize = 128;
constexpr size_t PcxPlanesOffset = 65;
constexpr size_t BitmapCoreHeaderSize = 12;
constexpr size_t TargaHeaderSize = 18;
constexpr size_t DescriptionLimit = 39;

} // namespace

ImageType Image::recognised(ImageType type, std::string shortName, std::string description)
{
    type_ = type;
    shortName_ = std::move(shortName);
    description_ = std::move(description);
    return type_;
}

ImageType Image::identify()
{
    if (!file_) {
        return recognised(UnknownType, "Unkwn", "Unknown Image Format");
    }
    FileProbe probe(*file_);

    std::array<uint8_t, 6> signature{};
    const size_t signatureLength = probe.readSome(0, signature.data(), signature.size());
    probe.seek(0);
    const auto startsWith = [&](const char* text, size_t length) {
        return signatureLength >= length && std::memcmp(signature.data(), text, length) == 0;
    };

    // MacPaint: a MacBinary header whose file type is PNTG.
    if (signatureLength >= 1 && signature[0] == 0) {
        // NOTE: the number given with each allocation is the line its memory error names.
        Bytes work = allocate(MacPaintBufferSize, 330);
        const size_t got = probe.readSome(0, work.get(), MacPaintBufferSize);
        if (got >= MacBinaryTypeOffset + 4 &&
            std::memcmp(work.get() + MacBinaryTypeOffset, "PNTG", 4) == 0) {
            height_ = 720;
            width_ = 576;
            depth_ = 2;
            // The Macintosh name: a length byte, then the name; it ends early
            // at a NUL, and at the end of what was read.
            std::string name;
            for (size_t i = 0; i < work[1] && 2 + i < got && work[2 + i] != 0; ++i)
                name.push_back(char(work[2 + i]));
            std::string description = "MacPaint \"" + name + "\"";
            // NOTE: a long name is cut so that the description keeps its limit.
            if (description.size() > DescriptionLimit)
                description.resize(DescriptionLimit);
            return recognised(MacPaintType, "MAC", std::move(description));
        }
        probe.seek(0);
    }

    // PC Paintbrush.
    if (signatureLength >= 1 && signature[0] == 10) {
        std::array<uint8_t, PcxHeaderSize> header{};
        if (probe.readAt(0, header.data(), header.size())) {
            width_ = uint16_t(littleEndian(&header[8]) - littleEndian(&header[4]) + 1);
            height_ = uint16_t(littleEndian(&header[10]) - littleEndian(&header[6]) + 1);
            // The colours come from the bits of all planes together; the
            // oldest files leave the plane count 0, meaning one plane.
            const unsigned planes = header[PcxPlanesOffset] == 0 ? 1 : header[PcxPlanesOffset];
            depth_ = colourCodeOfBits(header[3] * planes);
            return recognised(PcxType, "PCX", formatted("PC Paintbrush v%d", header[1]));
        }
    }

    // Windows and OS/2 bitmaps. The information header's size tells its kind:
    // 12 bytes (OS/2 version 1) holds 16-bit width, height, planes and bit
    // count at file offsets 18 to 25; the longer kinds hold 32-bit width and
    // height at 18 and 22 (a negative height is a top-down bitmap) and the bit
    // count at 28.
    if (startsWith("BM", 2)) {
        std::array<uint8_t, 30> header{};
        const size_t got = probe.readSome(0, header.data(), header.size());
        bool known = false;
        if (got >= 26 && littleEndian32(&header[14]) == BitmapCoreHeaderSize) {
            width_ = littleEndian(&header[18]);
            height_ = littleEndian(&header[20]);
            depth_ = colourCodeOfBits(littleEndian(&header[24]));
            known = true;
        } else if (got >= 30) {
            width_ = littleEndian(&header[18]);
            const auto height = int64_t(int32_t(littleEndian32(&header[22])));
            height_ = uint16_t(std::llabs(height));
            depth_ = colourCodeOfBits(littleEndian(&header[28]));
            known = true;
        }
        if (known) {
            return recognised(BitmapType, "Bitmap", "MS Windows, O2/2 Bitmap");
        }
    }

    // GIF: the signature and the logical screen descriptor.
    if (startsWith("GIF", 3)) {
        std::array<uint8_t, 11> header{};
        if (probe.readAt(0, header.data(), header.size())) {
            width_ = littleEndian(&header[6]);
            height_ = littleEndian(&header[8]);
            depth_ = ColorDepth(1 << ((header[10] & 7) + 1));
            // The signature as text ends at a NUL, as the list shows it.
            const auto* text = reinterpret_cast<const char*>(header.data());
            std::string version(text, strnlen(text, 6));
            std::string description = "Graphic Interchange Format - " + version;
            return recognised(GifType, std::move(version), std::move(description));
        }
    }

    // The program's own images and animations.
    if (startsWith(native::Signature, sizeof native::Signature)) {
        std::array<uint8_t, native::AnimationHeaderSize> bytes{};
        native::Header header;
        if (probe.readAt(0, bytes.data(), native::HeaderSize) &&
            native::decodeHeader(std::span(bytes.data(), native::HeaderSize), header)) {
            compression_ = header.compression;
            width_ = header.width;
            height_ = header.height;
            depth_ = header.depth;
            if (native::isAnimationVersion(header.version)) {
                const size_t got = probe.readSome(0, bytes.data(), bytes.size());
                frameCount_ = got == bytes.size() ? littleEndian(&bytes[13]) : 0;
                return recognised(NativeAnimationType, "ORMAV",
                                  formatted("Ormund Animation Format v%d.0", header.version - 99));
            }
            if (depth_ == Depth8) {
                allocateLine(line8_, 1, 457);
                (void)readPalette({});
            } else if (depth_ == Depth15) {
                allocateLine(line15_, 2, 466);
            } else if (depth_ == Depth24) {
                allocateLine(line24_, 3, 473);
            }
            return recognised(NativeType, "Ormund",
                              formatted("Ormund Image Format v%d.0", header.version));
        }
    }

    // Uncompressed true-colour Targa without identification field or colour map.
    static constexpr uint8_t TargaSignature[5] = {0, 0, 2, 0, 0};
    if (signatureLength >= 5 && std::memcmp(signature.data(), TargaSignature, 5) == 0) {
        std::array<uint8_t, TargaHeaderSize> header{};
        if (probe.readAt(0, header.data(), header.size())) {
            width_ = littleEndian(&header[12]);
            height_ = littleEndian(&header[14]);
            depth_ = Depth24;
            allocateLine(line24_, 3, 497);
            return recognised(TargaType, "Targa", "Targa 24-bit Image");
        }
    }

    // Vivid: five big-endian words, the fifth 24; the runs start at 10.
    {
        std::array<uint8_t, 10> header{};
        if (probe.readAt(0, header.data(), header.size()) && bigEndian(&header[8]) == 24) {
            width_ = bigEndian(&header[0]);
            height_ = bigEndian(&header[2]);
            depth_ = Depth24;
            allocateLine(line24_, 3, 526);
            return recognised(VividType, "Vivid", "Vivid Ray Tracer (Alias)");
        }
    }

    // PVRay: width, height, then line records of a line number and three
    // planes of width bytes; the first two records must be lines 0 and 1.
    {
        std::array<uint8_t, 6> header{};
        std::array<uint8_t, 2> nextLine{};
        if (probe.readAt(0, header.data(), header.size()) && littleEndian(&header[4]) == 0) {
            const uint16_t width = littleEndian(&header[0]);
            const long secondRecord = 6 + 3 * long(width);
            if (probe.readAt(secondRecord, nextLine.data(), nextLine.size()) &&
                littleEndian(nextLine.data()) == 1) {
                width_ = width;
                height_ = littleEndian(&header[2]);
                depth_ = Depth24;
                allocateLine(line24_, 3, 562);
                redPlane_ = allocate(width_, 568);
                greenPlane_ = allocate(width_, 571);
                bluePlane_ = allocate(width_, 574);
                probe.seek(4);
                return recognised(PVRayType, "PVRay", "PVRay Ray Tracer");
            }
        }
    }

    // JPEG with a JFIF marker; its size is not read.
    {
        std::array<uint8_t, 4> marker{};
        if (probe.readAt(6, marker.data(), marker.size()) &&
            std::memcmp(marker.data(), "JFIF", 4) == 0) {
            width_ = 0;
            height_ = 0;
            depth_ = Depth24;
            return recognised(JpegType, "JPEG+", "Joint Photographic Experts Group (JPEG)");
        }
    }

    // GEM IMG: version 1, a header of 8 words, one plane.
    {
        std::array<uint8_t, 16> header{};
        if (probe.readAt(0, header.data(), header.size()) && bigEndian(&header[0]) == 1 &&
            bigEndian(&header[2]) == 8 && bigEndian(&header[4]) == 1) {
            width_ = bigEndian(&header[12]);
            height_ = bigEndian(&header[14]);
            depth_ = 2;
            return recognised(GemImgType, "IMG", "Digital Research GEM/IMG");
        }
    }

    return recognised(UnknownType, "Unkwn", "Unknown Image Format");
}
