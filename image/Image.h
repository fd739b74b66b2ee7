// image/Image.h
// One image file: what identification learned of it, the open stream, one
// line of pixels in each form, its palette and palette matcher.
#pragma once

#include "base/Bytes.h"
#include "base/Fatal.h"
#include "base/MonoNotices.h"
#include "colour/PaletteMatcher.h"
#include "image/ByteReader.h"
#include "image/ImageTypes.h"
#include "pc/Pc.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class LineReader;
struct Options;
struct Format;
struct Sniffed;

/// What every Image of a run shares: the machine, the reporter, the caches.
struct ImageContext {
    pc::Pc& pc;
    FatalReporter& reporter;
    ColourCaches& caches;
    /// A file block that no Image holds at the moment, kept for the next one
    /// that reads a file, so that each file costs no new block.
    Bytes spareBlock = nullptr;
};

/// How an Image has its file open.
enum class OpenMode : uint8_t { NotOpened = 0, Reading = 1, Writing = 2 };

class Image {
public:
    explicit Image(ImageContext& context);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // --- naming, opening, closing (Image.cpp) ---
    /// Stores the upper-cased name and the directory entry's time, date and
    /// size (0 when there is none). Returns 0, or 201 when no name is given.
    [[nodiscard]] uint8_t setFileName(std::string_view name);
    /// Opens `path` for reading (1) or writing (2); true when open.
    [[nodiscard]] bool open(OpenMode mode);
    /// Takes a file already open (for writing, a new file that is to take
    /// the place of `path`) as the image's file, as open() would have opened
    /// it; true when there is one.
    [[nodiscard]] bool open(OpenMode mode, pc::DosFileHandle file);
    bool isDisplayable() const;
    /// Closes the file, then reset.
    void close();
    /// Back to the constructed state, except the matcher, paletteCount and notices.
    void reset();
    /// Where the palette steps are announced; none by default.
    void setNotices(MonoNotices* notices) { notices_ = notices; }

    // --- identification (Identify.cpp) ---
    /// Recognises the format from the file's first bytes, allocates the line
    /// buffer its reader fills and leaves the file where that reader (or the
    /// animation player) starts; returns the type.
    ImageType identify();

    // --- line readers (LineReaders.cpp) ---
    /// Delivers the next line into the buffer of the image's depth; false when
    /// there are no more lines (or a key was pressed).
    [[nodiscard]] bool readLine();
    /// For a 24-bit image: the same line as readLine, after the same checks,
    /// but packed into 15-bit pixels, of which only the columns `first` to
    /// `end` (exclusive) are filled in `pixels` (a line of the image's width).
    /// `line24` takes the line's count and steps as from readLine; its pixels
    /// are not meaningful. False when there are no more lines, and always
    /// for other depths.
    [[nodiscard]] bool readLine15(std::span<uint8_t> pixels, uint16_t first, uint16_t end);
    /// True when the last readLine() ended the picture because a key was
    /// waiting (it took the key).
    bool endedByKey() const { return endedByKey_; }

    // --- pixel conversion (PixelConversion.cpp) ---
    uint8_t nearestIndex24(const uint8_t* pixel);
    uint8_t nearestIndex15(uint16_t pixel);
    /// `nearestIndex24` of each of `count` 24-bit pixels, in order.
    void nearestIndices24(const uint8_t* pixels, uint8_t* indices, size_t count);
    /// `nearestIndex15` of each of `count` 15-bit pixels (little-endian words).
    void nearestIndices15(const uint8_t* pixels, uint8_t* indices, size_t count);
    uint16_t indexTo15(uint8_t index) const;
    bool convertLine24(const LineBuffer& line);

    // --- palettes (Palettes.cpp) ---
    /// From the named palette file, or with an empty name from the image's own
    /// file at its position; false when the named file cannot be opened.
    [[nodiscard]] bool readPalette(std::string_view name);
    void createPalette(uint8_t number);
    void writePalette();
    void mapPalette();
    void setDacRegister(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

    // --- the native writer (NativeWriter.cpp) ---
    void prepareForWriting(uint16_t height, uint16_t width, ColorDepth depth, uint8_t compression,
                           uint8_t type);
    void writeHeader(const Options& options);
    [[nodiscard]] bool writeNativeLine();

    // --- read access ---
    uint16_t height() const { return height_; }
    uint16_t width() const { return width_; }
    ColorDepth depth() const { return depth_; }
    uint8_t compression() const { return compression_; }
    uint16_t frameCount() const { return frameCount_; }
    ImageType type() const { return type_; }
    const std::string& shortName() const { return shortName_; }
    const std::string& description() const { return description_; }
    const std::string& path() const { return path_; }
    /// The path as it was given, letters in their own case: the file it
    /// names, where names differ only in case.
    const std::string& spelledPath() const { return spelledPath_; }
    const std::string& fileName() const { return fileName_; }
    uint16_t fileTime() const { return fileTime_; }
    uint16_t fileDate() const { return fileDate_; }
    uint32_t fileSize() const { return fileSize_; }
    int16_t lineIndex() const { return lineIndex_; }
    pc::DosFile* file() const { return file_.get(); }
    OpenMode openMode() const { return openMode_; }
    uint32_t paletteCount() const { return paletteCount_; }
    const uint8_t* palette() const { return palette_.get(); }
    PaletteMatcher& matcher() { return matcher_; }
    LineBuffer& line15() { return line15_; }
    LineBuffer& line24() { return line24_; }
    LineBuffer& line8() { return line8_; }
    const LineBuffer& line15() const { return line15_; }
    const LineBuffer& line24() const { return line24_; }
    const LineBuffer& line8() const { return line8_; }
    ImageContext& context() const { return context_; }

private:
    /// Takes over what identification recognised and returns the type.
    ImageType recognised(const Sniffed& facts, const Format* format);
    /// The checks before every line, which take a waiting key: true when a
    /// reader may deliver the next line.
    bool lineMayFollow();
    /// A line is in `line`: its count and steps, and the line index moves on.
    void lineDelivered(LineBuffer& line);
    /// The line buffer of a pixel form: 8-bit, 15-bit, or else 24-bit.
    LineBuffer& lineFor(ColorDepth form);
    /// Writes a palette progress message on the monochrome screen, if any.
    void announce(std::string_view message);
    /// A line buffer of `count` pixels of `bytesPerPixel` (fatal 203 at `line`).
    void allocateLine(LineBuffer& buffer, size_t bytesPerPixel, uint16_t line);
    /// A zeroed block (fatal 203 naming IMAGE and `line`).
    Bytes allocate(size_t bytes, uint16_t line);

    ImageContext& context_;

    uint16_t height_ = 0;
    uint16_t width_ = 0;
    ColorDepth depth_ = 0;
    uint8_t compression_ = 0;
    uint16_t frameCount_ = 0;
    ImageType type_ = UnknownType;
    std::string shortName_;
    std::string description_;
    LineBuffer line15_;
    LineBuffer line24_;
    LineBuffer line8_;
    int16_t lineIndex_ = -1;
    bool endedByKey_ = false;
    pc::DosFileHandle file_;
    OpenMode openMode_ = OpenMode::NotOpened;
    std::string path_;
    std::string spelledPath_;
    std::string fileName_;
    uint16_t fileTime_ = 0;
    uint16_t fileDate_ = 0;
    uint32_t fileSize_ = 0;
    uint32_t paletteCount_ = 0;
    Bytes palette_;
    PaletteMatcher matcher_;
    MonoNotices* notices_ = nullptr;
    /// The open file as identification and the line reader see it, through
    /// `block_`, which is kept from one file to the next (reset leaves it).
    FileReader source_;
    Bytes block_;
    /// The reader of the identified format's lines; none for the others.
    std::unique_ptr<LineReader> reader_;
};
