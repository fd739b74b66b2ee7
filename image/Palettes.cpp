// image/Palettes.cpp
// The image's palette: read from a palette file or the image's own file,
// built from the internal palettes, written, and loaded into the DAC.
#include "image/Image.h"
#include "image/NativeFormat.h"

#include <cstdio>

namespace {

// Where the fatal memory messages of the palette operations point.
constexpr uint16_t ReadPaletteLine = 952;
constexpr uint16_t CreatePaletteLine = 1034;

/// Internal palette 0: a 6 x 6 x 6 cube of the levels 0, 10, ..., 50 (red
/// slowest, blue fastest), then 40 greys 0 to 39.
void fillColourCube(uint8_t* palette)
{
    for (int entry = 0; entry < 216; ++entry) {
        uint8_t* colour = palette + 3 * entry;
        colour[0] = uint8_t(10 * (entry / 6 % 6)); // green
        colour[1] = uint8_t(10 * (entry / 36));    // red
        colour[2] = uint8_t(10 * (entry % 6));     // blue
    }
    for (int entry = 216; entry < 256; ++entry) {
        uint8_t* colour = palette + 3 * entry;
        colour[0] = colour[1] = colour[2] = uint8_t(entry - 216);
    }
}

/// Internal palette 1: four ramps of 64 levels, grey, red, green, blue.
void fillRamps(uint8_t* palette)
{
    for (int entry = 0; entry < 256; ++entry) {
        uint8_t* colour = palette + 3 * entry;
        const auto level = uint8_t(entry % 64);
        switch (entry / 64) {
        case 0:
            colour[0] = colour[1] = colour[2] = level;
            break;
        case 1:
            colour[1] = level;
            break;
        case 2:
            colour[0] = level;
            break;
        default:
            colour[2] = level;
            break;
        }
    }
}

} // namespace

bool Image::readPalette(std::string_view name)
{
    announce("Reading palette...\n");
    palette_ = allocate(native::PaletteSize, ReadPaletteLine);
    paletteCount_ = 256;

    // NOTE: entries that cannot be read stay black, and the matcher is loaded
    // whatever happens, so that a nearest-colour query always finds colours.
    bool opened = true;
    if (!name.empty()) {
        if (const pc::DosFileHandle source = context_.pc.dos.openFile(name, pc::OpenMode::Read)) {
            (void)source->read(palette_.get(), native::PaletteSize);
        } else {
            opened = false;
        }
    } else if (file_) {
        (void)file_->read(palette_.get(), native::PaletteSize);
    }
    matcher_.load(palette_.get(), uint16_t(paletteCount_));
    return opened;
}

void Image::createPalette(uint8_t number)
{
    announce("Creating palette...\n");
    paletteCount_ = 256;
    palette_ = allocate(native::PaletteSize, CreatePaletteLine);
    switch (number) {
    case 1:
        fillRamps(palette_.get());
        break;
    case 2:
        // NOTE: entries 64 to 255 are left black.
        for (int entry = 0; entry < 64; ++entry)
            palette_[3 * entry] = palette_[3 * entry + 1] = palette_[3 * entry + 2] =
                uint8_t(entry);
        paletteCount_ = 64;
        break;
    default:
        // NOTE: numbers without a palette of their own get the colour cube.
        fillColourCube(palette_.get());
        break;
    }
    matcher_.load(palette_.get(), uint16_t(paletteCount_));
}

void Image::writePalette()
{
    if (!file_)
        return;
    if (!palette_)
        palette_ = allocate(native::PaletteSize, ReadPaletteLine);
    (void)file_->write(palette_.get(), native::PaletteSize);
}

void Image::mapPalette()
{
    announce("Mapping palette...\n");
    if (!palette_)
        return;
    for (uint32_t i = 0; i < paletteCount_ && i < 256; ++i) {
        const uint8_t* colour = palette_.get() + 3 * i;
        setDacRegister(uint8_t(i), colour[1], colour[0], colour[2]);
    }
}

void Image::setDacRegister(uint8_t index, uint8_t red, uint8_t green, uint8_t blue)
{
    context_.pc.bios.setDacRegister(index, red, green, blue);
}
