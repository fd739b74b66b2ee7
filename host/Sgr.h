// host/Sgr.h
// PC text attributes as terminal colour sequences (SGR).
#pragma once

#include <cstdint>
#include <string>

namespace host {

/// How a terminal is told colours.
enum class TextColours : uint8_t {
    Ansi16,     ///< the sixteen ANSI colours (30-37, 90-97, 40-47)
    Fixed256,   ///< the fixed entries 16-255 of the 256-colour palette nearest to the VGA colours
    TrueColour, ///< the exact VGA colours as 24-bit RGB
    None        ///< no colours at all
};

/// From the environment (each value may be null): None when NO_COLOR is set
/// and not empty; TrueColour when COLORTERM announces 24-bit colour
/// ("truecolor" or "24bit"); Fixed256 when TERM ends in "256color"; else
/// Ansi16, whose colours follow the user's theme.
TextColours textColoursFor(const char* colorterm, const char* term = nullptr,
                           const char* noColor = nullptr);

/// The entry of the 256-colour palette (16 to 255: the colour cube and the
/// grey ramp, which themes leave alone) nearest to VGA text colour 0-15.
uint8_t fixed256Colour(uint8_t colour);

/// The 24-bit RGB (0xRRGGBB) of VGA text colour 0-15.
uint32_t vgaColour(uint8_t colour);

/// The ANSI colour number (0-7) of the PC colour's low three bits: the PC
/// counts blue, green, red from bit 0; ANSI counts red, green, blue.
uint8_t ansiColour(uint8_t colour);

/// One complete SGR sequence that sets foreground (bits 0-3), background
/// (bits 4-6) and blink (bit 7) of `attribute`, starting from a reset; empty
/// for the depth None.
std::string sgrForAttribute(uint8_t attribute, TextColours depth);

} // namespace host
