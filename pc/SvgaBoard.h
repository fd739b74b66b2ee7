// pc/SvgaBoard.h
// The Super VGA board of the emulated PC: 1 MiB of video memory behind a 64 KB
// window, the ET-4000 segment select register, its HiColor and 256-colour
// modes, an optional VESA BIOS, and the 256-register DAC.
#pragma once

#include "base/Colour.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

/// What kind of board the machine has.
enum class BoardKind : uint8_t {
    Et4000WithVesa, ///< ET-4000 HiColor board whose BIOS also answers VESA calls
    Et4000,         ///< ET-4000 HiColor board without a VESA BIOS
};

/// The board a machine setting names, without regard to case: "et4000" is
/// the board without VESA BIOS, "vesa" (or "et4000-vesa") the one with it;
/// nothing for any other name.
std::optional<BoardKind> boardKindNamed(std::string_view name);

/// How the board currently shows its memory.
struct DisplayMode {
    uint16_t biosMode = 0x03;  ///< the number the mode was set with
    bool graphics = false;     ///< false: a text mode
    uint16_t width = 0;        ///< pixels per line (graphics only)
    uint16_t height = 0;       ///< lines (graphics only)
    uint8_t bytesPerPixel = 0; ///< 2: 15-bit pixels, 1: DAC indices
};

class SvgaBoard {
public:
    static constexpr size_t MemorySize = 1 << 20;
    static constexpr size_t WindowSize = 1 << 16;
    static constexpr size_t BankCount = MemorySize / WindowSize;

    explicit SvgaBoard(BoardKind kind);

    bool hasVesaBios() const { return kind_ == BoardKind::Et4000WithVesa; }

    /// BIOS function 00h. Returns false for a mode the board does not know
    /// (nothing changes then).
    bool setStandardMode(uint8_t mode);
    /// ET-4000 BIOS function 10F0h.
    bool setHiColorMode(uint8_t mode);
    /// VESA function 4F02h (only with a VESA BIOS); bit 15 set keeps memory.
    bool setVesaMode(uint16_t mode);

    /// Port 3CDh: write bank in bits 0-3, read bank in bits 4-7.
    void writeSegmentSelect(uint8_t value);
    /// VESA window A position in 64 KB units: selects both banks.
    void setWindowPosition(uint16_t position);

    uint8_t writeBank() const { return writeBank_; }
    uint8_t readBank() const { return readBank_; }
    std::span<uint8_t> window();

    const DisplayMode& mode() const { return mode_; }
    std::span<const uint8_t> memory() const { return memory_; }

    void setDac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
    /// DAC register as 6-bit red, green, blue.
    std::array<uint8_t, 3> dac(uint8_t index) const { return dac_[index]; }

    /// The visible screen of a graphics mode as 8-bit RGB triples, row after
    /// row (each pixel as `screenLine` makes it). Empty in text modes.
    std::vector<uint8_t> screenRgb() const;
    /// Line `y` of the visible screen of a graphics mode, `mode().width`
    /// colours as 0x00RRGGBB: a 15-bit pixel's channels widened by widen5, a
    /// DAC index's registers by widen6. The screen starts at address 0 of
    /// video memory and wraps at its end. Nothing in text modes.
    void screenLine(unsigned y, uint32_t* out) const;

private:
    void setGraphics(uint16_t biosMode, uint16_t width, uint16_t height, uint8_t bytesPerPixel,
                     bool clear = true);

    BoardKind kind_;
    DisplayMode mode_;
    std::vector<uint8_t> memory_;
    uint8_t writeBank_ = 0;
    uint8_t readBank_ = 0;
    std::array<std::array<uint8_t, 3>, 256> dac_{};
};

} // namespace pc
