// video/Video.cpp
// The table of the fifteen graphics modes, choosing and switching a mode, and
// the way back to the text mode the program started in.
#include "video/Video.h"

#include <cstring>

namespace {

/// One row of the mode table; the window is A000:0000 for every mode.
struct ModeRow {
    uint8_t adapterKind;
    uint16_t biosMode;
    uint16_t width;
    uint16_t height;
    ColorDepth colors;
    uint32_t bankSize;
};

// The ET-4000 numbers its HiColor and its 256-colour modes alike; the adapter
// kind decides which BIOS function receives the number. Note the order of the
// two 640-wide modes: HiColor lists 640x480 first, 256 colours 640x400.
constexpr ModeRow ModeTable[] = {
    {Tseng4000HiColor, 0x13, 320, 200, Depth15, 32768},
    {Tseng4000HiColor, 0x2D, 640, 350, Depth15, 32768},
    {Tseng4000HiColor, 0x2E, 640, 480, Depth15, 32768},
    {Tseng4000HiColor, 0x2F, 640, 400, Depth15, 32768},
    {Tseng4000HiColor, 0x30, 800, 600, Depth15, 32768},
    {VesaBios, 0x100, 640, 400, Depth8, 65536},
    {VesaBios, 0x101, 640, 480, Depth8, 65536},
    {VesaBios, 0x103, 800, 600, Depth8, 65536},
    {VesaBios, 0x105, 1024, 768, Depth8, 65536},
    {Tseng4000, 0x13, 320, 200, Depth8, 65536},
    {Tseng4000, 0x2D, 640, 350, Depth8, 65536},
    {Tseng4000, 0x2F, 640, 400, Depth8, 65536},
    {Tseng4000, 0x2E, 640, 480, Depth8, 65536},
    {Tseng4000, 0x30, 800, 600, Depth8, 65536},
    {Tseng4000, 0x38, 1024, 768, Depth8, 65536},
};

} // namespace

Video::Video(pc::Pc& pc, FatalReporter& reporter) : pc_(pc), reporter_(reporter) {}

Video::~Video()
{
    leaveGraphics();
}

uint8_t Video::selectMode(int16_t number)
{
    if (number >= 0 && size_t(number) < std::size(ModeTable)) {
        const ModeRow& row = ModeTable[number];
        adapterKind = row.adapterKind;
        frameSegment = 0xA000;
        frameOffset = 0;
        biosMode = row.biosMode;
        height = row.height;
        width = row.width;
        bankSize = row.bankSize;
        colors = row.colors;
    }
    // Saved on every call, before anything is switched; a start from BIOS
    // mode 0 is indistinguishable from "nothing saved" and is not restored.
    savedBiosMode = pc_.bios.getMode();
    if (adapterKind == VesaBios)
        return detectVesa();
    return 1;
}

uint8_t Video::detectVesa()
{
    pc::VesaInfoBlock block{};
    pc_.bios.vesaControllerInfo(block);
    // Only the signature counts: neither the status nor the mode list.
    return std::memcmp(block.data(), "VESA", 4) == 0 ? 1 : 0;
}

uint8_t Video::setMode()
{
    window_ = {};
    switch (adapterKind) {
    case Tseng4000HiColor:
        pc_.bios.setHiColorMode(uint8_t(biosMode));
        break;
    case VesaBios:
        pc_.bios.vesaSetMode(uint16_t(biosMode & 0x7FFF));
        break;
    case Tseng4000:
        pc_.bios.setMode(uint8_t(biosMode));
        break;
    default:
        break;
    }
    return 1;
}

void Video::leaveGraphics()
{
    line15_.pixels.reset();
    line24_.pixels.reset();
    line8_.pixels.reset();
    lineCapacity_ = 0;
    window_ = {};
    if (savedBiosMode != 0) {
        pc_.bios.setMode(uint8_t(savedBiosMode));
        savedBiosMode = 0;
    }
}
