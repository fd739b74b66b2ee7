// video/Video.h
// The graphics output: the table of fifteen modes, switching them on and off,
// centring a picture and writing its lines through the 64 KB bank window.
#pragma once

#include "base/AdapterKind.h"
#include "base/Fatal.h"
#include "image/ImageTypes.h"
#include "pc/Pc.h"

#include <cstdint>
#include <span>

class Image;
struct Options;

/// The selected graphics mode: what the information screen and the viewing
/// loop read of it.
struct VideoMode {
    uint8_t adapterKind = NoAdapter;
    uint16_t frameSegment = 0xA000; ///< the window, A000:0000
    uint16_t frameOffset = 0;
    uint16_t savedBiosMode = 0; ///< 0: nothing to restore
    uint16_t biosMode = 0;
    uint16_t height = 0;
    uint16_t width = 0;
    uint32_t bankSize = 0; ///< pixels per bank
    ColorDepth colors = 0; ///< -1 or 256; 0 before any selection
};

/// The program's one graphics output. Positions on the screen are clipped:
/// a picture larger than the mode shows the part that lands on the screen,
/// and nothing is written outside it.
class Video final : public VideoMode, public GraphicsOwner {
public:
    /// Nothing selected, no buffers, no bank programmed (255).
    Video(pc::Pc& pc, FatalReporter& reporter);
    /// Leaves graphics.
    ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    // --- modes (Video.cpp) ---
    /// Fills the mode from the table and saves the current BIOS mode; 0 when a
    /// VESA mode has no VESA BIOS.
    uint8_t selectMode(int16_t number);
    /// 1 when the VESA controller information starts with "VESA".
    uint8_t detectVesa();
    /// Switches the selected mode on through the function of its adapter; 1.
    uint8_t setMode();
    /// Frees the display lines and restores the saved BIOS mode (once).
    void leaveGraphics() override;

    // --- placement and banked output (BankedOutput.cpp) ---
    /// Centres the picture, allocates the display line of the mode's depth
    /// (fatal 203, VIDEO) and, in 256-colour modes, builds or reads the
    /// palette (/PALF or /PALN) and loads it into the DAC.
    void prepare(Image& image, const Options& options);
    /// Convert one decoded line into the display line; 1.
    uint8_t storeLine15(const LineBuffer& line);
    uint8_t storeLine24(const LineBuffer& line);
    uint8_t storeLine8(const LineBuffer& line);

    /// Where a reader may pack the next line of a true-colour picture itself
    /// on a HiColor screen: the display line, and the columns of it that
    /// `writeLine` shows (first == end when the line misses the screen).
    struct PackedLine {
        std::span<uint8_t> pixels; ///< empty unless the display line is 15-bit
        uint16_t first = 0;
        uint16_t end = 0;
    };
    PackedLine packedLine() const;
    /// `storeLine24` of `line` (its count and steps) when the reader has
    /// already packed its shown columns into `packedLine().pixels`; 1.
    uint8_t storePacked15(const LineBuffer& line);
    /// Writes the stored line at screen line originY + lineIndex, one copy per
    /// bank segment; 1.
    uint8_t writeLine();
    /// Zeroes every bank the mode's screen touches.
    void clearAllBanks();
    /// One 2-byte pixel; positions off the screen are not drawn.
    void putPixel(uint16_t x, uint16_t y, uint16_t pixel);
    /// Programs the board's bank unless it is the one selected last.
    void selectBank(uint8_t bank);
    /// Bank and offset (pixels) of a screen position; kept in currentBank and
    /// bankOffset.
    uint8_t bankOf(uint16_t x, uint16_t y);
    uint32_t offsetOf(uint16_t x, uint16_t y);

    uint8_t currentBank() const { return currentBank_; }
    uint32_t bankOffset() const { return bankOffset_; }
    uint8_t selectedBank() const { return selectedBank_; }
    int16_t lineIndex() const { return lineIndex_; }
    int16_t originX() const { return originX_; }
    int16_t originY() const { return originY_; }
    int16_t penX() const { return penX_; }
    int16_t penY() const { return penY_; }
    const LineBuffer& line15() const { return line15_; }
    const LineBuffer& line8() const { return line8_; }
    Image* image() const { return image_; }

private:
    /// The display line of the mode's depth (null when there is none).
    LineBuffer* displayLine();
    /// The columns of a stored line that `writeLine` puts on the screen.
    struct Columns {
        uint16_t first;
        uint16_t end;
    };
    /// Of a line of `count` pixels about to be stored: where colours are
    /// matched (their history decides ties) every pixel is converted, else
    /// only these columns; none when the line lies above or below the screen.
    Columns shownColumns(uint16_t count) const;
    /// The shared first steps of the store operations: count and pen; the
    /// number of pixels that fit the display line.
    uint16_t beginStore(LineBuffer& display, const LineBuffer& line);

    pc::Pc& pc_;
    FatalReporter& reporter_;
    uint8_t currentBank_ = 0;
    uint32_t bankOffset_ = 0;
    uint8_t selectedBank_ = 255;
    /// The graphics window over the selected bank; empty when not known.
    std::span<uint8_t> window_;
    LineBuffer line15_;
    LineBuffer line24_;
    LineBuffer line8_;
    int16_t lineIndex_ = -1;
    int16_t originX_ = 0;
    int16_t originY_ = 0;
    int16_t penX_ = 0;
    int16_t penY_ = 0;
    Image* image_ = nullptr;
    /// Pixels the display line was allocated for (the picture's width).
    uint16_t lineCapacity_ = 0;
};
