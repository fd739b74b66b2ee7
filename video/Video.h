// video/Video.h
// The graphics output: the table of fifteen modes, switching them on and off,
// centring a picture and writing its lines through the 64 KB bank window.
#pragma once

#include "image/ImageTypes.h"
#include "pc/Pc.h"
#include "text/ErrorReporter.h"

#include <cstdint>

class Image;
struct Options;

enum AdapterKind : uint8_t {
    NoAdapter = 0,
    Tseng4000HiColor = 1,
    VesaBios = 2,
    Tseng4000 = 3,
};

/// The selected graphics mode.
struct VideoMode {
    uint8_t adapterKind = NoAdapter;
    uint16_t frameSegment = 0xA000; ///< the window, A000:0000
    uint16_t frameOffset = 0;
    uint16_t savedBiosMode = 0;     ///< 0: nothing to restore
    uint16_t biosMode = 0;
    uint16_t height = 0;
    uint16_t width = 0;
    uint32_t bankSize = 0;          ///< pixels per bank
    ColorDepth colors = 0;          ///< -1 or 256; 0 before any selection
};

class Video final : public VideoMode, public GraphicsOwner {
public:
    Video(pc::Pc& pc, ErrorReporter& reporter);
    ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    // --- modes (Video.cpp) ---
    /// Fills the mode from the table and saves the current BIOS mode; 0 when a
    /// VESA mode has no VESA BIOS.
    uint8_t selectMode(int16_t number);
    uint8_t detectVesa();
    uint8_t setMode();
    /// Frees the display lines and restores the saved BIOS mode (once).
    void leaveGraphics() override;

    // --- placement and banked output (BankedOutput.cpp) ---
    void prepare(Image& image, const Options& options);
    uint8_t storeLine15(const LineBuffer& line);
    uint8_t storeLine24(const LineBuffer& line);
    uint8_t storeLine8(const LineBuffer& line);
    uint8_t writeLine();
    void clearAllBanks();
    void putPixel(uint16_t x, uint16_t y, uint16_t pixel);
    void selectBank(uint8_t bank);
    uint8_t bankOf(uint16_t x, uint16_t y);
    uint32_t offsetOf(uint16_t x, uint16_t y);

    uint8_t currentBank() const { return currentBank_; }
    uint32_t bankOffset() const { return bankOffset_; }
    uint8_t selectedBank() const { return selectedBank_; }
    int16_t lineIndex() const { return lineIndex_; }
    int16_t originX() const { return originX_; }
    int16_t originY() const { return originY_; }
    const LineBuffer& line15() const { return line15_; }
    const LineBuffer& line8() const { return line8_; }
    Image* image() const { return image_; }

private:
    pc::Pc& pc_;
    ErrorReporter& reporter_;
    uint8_t currentBank_ = 0;
    uint32_t bankOffset_ = 0;
    uint8_t selectedBank_ = 255;
    LineBuffer line15_;
    LineBuffer line24_;
    LineBuffer line8_;
    int16_t lineIndex_ = -1;
    int16_t originX_ = 0;
    int16_t originY_ = 0;
    int16_t penX_ = 0;
    int16_t penY_ = 0;
    Image* image_ = nullptr;
};
