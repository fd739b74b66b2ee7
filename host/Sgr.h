// host/Sgr.h
// PC text attributes as terminal colour sequences (SGR).
#pragma once

#include <cstdint>
#include <string>

namespace host {

/// How a terminal is told colours.
enum class ColourDepth : uint8_t {
    Ansi16,    ///< the sixteen ANSI colours (30-37, 90-97, 40-47)
    TrueColour ///< the exact VGA colours as 24-bit RGB
};

/// TrueColour when COLORTERM (passed as `colorterm`, may be null) announces
/// 24-bit colour ("truecolor" or "24bit"), else Ansi16.
ColourDepth colourDepthFor(const char* colorterm);

/// The 24-bit RGB (0xRRGGBB) of VGA text colour 0-15.
uint32_t vgaColour(uint8_t colour);

/// The ANSI colour number (0-7) of the PC colour's low three bits: the PC
/// counts blue, green, red from bit 0; ANSI counts red, green, blue.
uint8_t ansiColour(uint8_t colour);

/// One complete SGR sequence that sets foreground (bits 0-3), background
/// (bits 4-6) and blink (bit 7) of `attribute`, starting from a reset.
std::string sgrForAttribute(uint8_t attribute, ColourDepth depth);

} // namespace host
