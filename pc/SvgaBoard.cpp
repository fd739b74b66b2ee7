// pc/SvgaBoard.cpp
// The emulated Super VGA board: mode tables, banks and the DAC.
#include "pc/SvgaBoard.h"

#include "base/Ascii.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

// Keeps video memory, the current mode, two bank numbers and the DAC, and turns memory into
// colours on request. The mode calls look a number up in a table and hand its shape to
// setGraphics, which resets the banks and normally clears memory. Pixels are then written through
// window(), and screenRgb() builds the picture by calling screenLine() for each row. An unknown
// mode number changes nothing, so the previous mode stays in force.
struct ModeShape {
    uint16_t number;
    uint16_t width;
    uint16_t height;
};

// The ET-4000 numbers its extended modes alike for 256 colours (function 00h)
// and for HiColor (function 10F0h); mode 38h exists in 256 colours only.
constexpr ModeShape Et4000Modes[] = {
    {0x13, 320, 200}, {0x2D, 640, 350}, {0x2E, 640, 480},
    {0x2F, 640, 400}, {0x30, 800, 600}, {0x38, 1024, 768},
};
constexpr ModeShape VesaModes[] = {
    {0x100, 640, 400},
    {0x101, 640, 480},
    {0x103, 800, 600},
    {0x105, 1024, 768},
};

// The array reference lets the compiler deduce the table length. The result points into a constant
// table and so stays valid; it is null when the number is not listed.
template <size_t N> const ModeShape* findMode(const ModeShape (&table)[N], uint16_t number)
{
    for (const ModeShape& shape : table) {
        if (shape.number == number)
            return &shape;
    }
    return nullptr;
}

} // namespace

std::optional<BoardKind> boardKindNamed(std::string_view name)
{
    const std::string lower = asciiLower(name);
    if (lower == "et4000")
        return BoardKind::Et4000;
    if (lower == "vesa" || lower == "et4000-vesa")
        return BoardKind::Et4000WithVesa;
    return std::nullopt;
}

// Memory starts zeroed and mode_ keeps its default text mode, so screenRgb() is empty until a
// graphics mode is set.
SvgaBoard::SvgaBoard(BoardKind kind) : kind_(kind), memory_(MemorySize, 0) {}

void SvgaBoard::setGraphics(uint16_t biosMode, uint16_t width, uint16_t height,
                            uint8_t bytesPerPixel, bool clear)
{
    mode_ = {biosMode, true, width, height, bytesPerPixel};
    if (clear)
        std::memset(memory_.data(), 0, memory_.size());
    // With both banks at 0, window() starts at the first pixel of the screen.
    writeBank_ = readBank_ = 0;
}

bool SvgaBoard::setStandardMode(uint8_t mode)
{
    // The text modes: 40 and 80 columns, colour and monochrome.
    if (mode <= 0x03 || mode == 0x07) {
        // A text mode leaves video memory and the DAC as they are. Its zero sizes go with graphics
        // being false, which the screen methods test first.
        mode_ = {mode, false, 0, 0, 0};
        writeBank_ = readBank_ = 0;
        return true;
    }
    const ModeShape* shape = findMode(Et4000Modes, mode);
    if (!shape)
        return false;
    setGraphics(mode, shape->width, shape->height, 1);
    return true;
}

bool SvgaBoard::setHiColorMode(uint8_t mode)
{
    const ModeShape* shape = findMode(Et4000Modes, mode);
    // The table is shared with the 256-colour modes, so 38h has to be turned away here. At two
    // bytes per pixel it would take 1.5 MiB, more than the board's 1 MiB.
    if (!shape || shape->number == 0x38)
        return false;
    setGraphics(mode, shape->width, shape->height, 2);
    return true;
}

bool SvgaBoard::setVesaMode(uint16_t mode)
{
    if (!hasVesaBios())
        return false;
    // Bit 15 is a flag and not part of the number: 8101h is looked up as 101h, and mode_ records
    // 101h.
    const ModeShape* shape = findMode(VesaModes, uint16_t(mode & 0x7FFF));
    if (!shape)
        return false;
    // Bit 15 set keeps the memory as it is.
    setGraphics(shape->number, shape->width, shape->height, 1, (mode & 0x8000) == 0);
    return true;
}

void SvgaBoard::writeSegmentSelect(uint8_t value)
{
    writeBank_ = value & 0x0F;
    readBank_ = value >> 4;
}

void SvgaBoard::setWindowPosition(uint16_t position)
{
    // Every access is masked to the memory size, so no position reaches
    // beyond video memory.
    writeBank_ = readBank_ = uint8_t(position % BankCount);
}

std::span<uint8_t> SvgaBoard::window()
{
    // The window follows the write bank alone. A span taken earlier keeps showing its old bank, so
    // call this again after a bank change.
    return std::span<uint8_t>(memory_).subspan(size_t(writeBank_ % BankCount) * WindowSize,
                                               WindowSize);
}

void SvgaBoard::setDac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue)
{
    dac_[index] = {uint8_t(red & 63), uint8_t(green & 63), uint8_t(blue & 63)};
}

std::vector<uint8_t> SvgaBoard::screenRgb() const
{
    if (!mode_.graphics)
        return {};
    std::vector<uint8_t> rgb(size_t(mode_.width) * mode_.height * 3);
    std::vector<uint32_t> line(mode_.width);
    uint8_t* out = rgb.data();
    for (unsigned y = 0; y < mode_.height; ++y) {
        // One line buffer serves all rows, as screenLine() overwrites every entry of it.
        screenLine(y, line.data());
        for (const uint32_t colour : line) {
            *out++ = uint8_t(colour >> 16);
            *out++ = uint8_t(colour >> 8);
            *out++ = uint8_t(colour);
        }
    }
    return rgb;
}

void SvgaBoard::screenLine(unsigned y, uint32_t* out) const
{
    if (!mode_.graphics)
        return;
    const unsigned width = mode_.width;
    if (mode_.bytesPerPixel == 2) {
        size_t at = (size_t(y) * width * 2) % MemorySize;
        for (unsigned x = 0; x < width; ++x, at = (at + 2) % MemorySize) {
            const unsigned v = memory_[at] | memory_[(at + 1) % MemorySize] << 8;
            out[x] = uint32_t(widen5(red15(v))) << 16 | uint32_t(widen5(green15(v))) << 8 |
                     widen5(blue15(v));
        }
        return;
    }
    std::array<uint32_t, 256> colours;
    // Widening the palette once per line leaves a plain table lookup for each pixel.
    for (unsigned i = 0; i < 256; ++i)
        colours[i] = uint32_t(widen6(dac_[i][0])) << 16 | uint32_t(widen6(dac_[i][1])) << 8 |
                     widen6(dac_[i][2]);
    size_t at = (size_t(y) * width) % MemorySize;
    for (unsigned x = 0; x < width; ++x, at = at + 1 == MemorySize ? 0 : at + 1)
        out[x] = colours[memory_[at]];
}

} // namespace pc
