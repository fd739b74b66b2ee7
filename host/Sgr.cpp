// host/Sgr.cpp
// PC text attributes as terminal colour sequences.
#include "host/Sgr.h"

#include <array>
#include <cstring>
#include <string_view>

namespace host {

namespace {

// The VGA's default text palette: the dark colours at AAh, brown with its
// green halved, the bright colours with 55h added.
constexpr std::array<uint32_t, 16> VgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Turns a PC attribute byte into a terminal colour sequence. textColoursFor picks the colour depth
// from environment strings, and sgrForAttribute splits the byte and converts both colours for that
// depth. The functions keep no state, so a result depends only on the arguments.
void appendRgb(std::string& out, uint32_t rgb)
{
    out += std::to_string(rgb >> 16) + ';' + std::to_string((rgb >> 8) & 0xFF) + ';' +
           std::to_string(rgb & 0xFF);
}

} // namespace

TextColours textColoursFor(const char* colorterm, const char* term, const char* noColor)
{
    // The order sets the priority: a non-empty noColor beats colorterm, which beats term. An empty
    // noColor counts as unset.
    if (noColor && *noColor)
        return TextColours::None;
    if (colorterm &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return TextColours::TrueColour;
    const std::string_view termName = term ? term : "";
    if (termName.ends_with("256color"))
        return TextColours::Fixed256;
    return TextColours::Ansi16;
}

uint8_t fixed256Colour(uint8_t colour)
{
    // Entries 16-231 are a 6 x 6 x 6 cube of these levels, 232-255 greys
    // from 8 in steps of 10.
    constexpr int Levels[6] = {0, 95, 135, 175, 215, 255};
    const uint32_t rgb = vgaColour(colour);
    const int channel[3] = {int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)};
    // Squared distances order the entries just as real ones would, without a root.
    const auto distance = [&](int r, int g, int b) {
        return (r - channel[0]) * (r - channel[0]) + (g - channel[1]) * (g - channel[1]) +
               (b - channel[2]) * (b - channel[2]);
    };
    int best = 16;
    int bestDistance = distance(0, 0, 0);
    // Entries 0-15 are skipped because terminals let users redefine them. Brown, 170/85/0, lands
    // on 175/95/0, entry 130; dark grey, 85 in each channel, on the grey 88, entry 240.
    for (int entry = 16; entry < 256; ++entry) {
        const int index = entry - 16;
        const int d =
            entry < 232
                ? distance(Levels[index / 36], Levels[index / 6 % 6], Levels[index % 6])
                : distance(8 + 10 * (entry - 232), 8 + 10 * (entry - 232), 8 + 10 * (entry - 232));
        if (d < bestDistance) {
            best = entry;
            bestDistance = d;
        }
    }
    return uint8_t(best);
}

uint32_t vgaColour(uint8_t colour)
{
    return VgaPalette[colour & 0x0F];
}

uint8_t ansiColour(uint8_t colour)
{
    // Swaps bits 0 and 2, since the PC has blue in bit 0 and ANSI has red there: 1 becomes 4. Bit
    // 3 is dropped, so the caller must add brightness.
    return uint8_t(((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2));
}

std::string sgrForAttribute(uint8_t attribute, TextColours depth)
{
    const uint8_t foreground = attribute & 0x0F;
    const uint8_t background = (attribute >> 4) & 0x07;
    if (depth == TextColours::None)
        return {};
    // The leading 0 clears what the previous cell set, such as blinking.
    std::string out = "\x1b[0";
    if (attribute & 0x80)
        out += ";5";
    if (depth == TextColours::Fixed256) {
        out += ";38;5;" + std::to_string(fixed256Colour(foreground));
        out += ";48;5;" + std::to_string(fixed256Colour(background));
    } else if (depth == TextColours::TrueColour) {
        out += ";38;2;";
        appendRgb(out, vgaColour(foreground));
        out += ";48;2;";
        appendRgb(out, vgaColour(background));
    } else {
        // Attribute 0x1E gives 93 for bright yellow and 44 for blue.
        out += ';' + std::to_string((foreground & 8 ? 90 : 30) + ansiColour(foreground));
        out += ';' + std::to_string(40 + ansiColour(background));
    }
    out += 'm';
    return out;
}

} // namespace host
