// text/Screens.h
// The fixed screens: the banner, the usage text, and the /INFO list.
#pragma once

#include "text/TextConsole.h"

#include <cstdint>
#include <string_view>

/// The start-up banner from the hardware cursor on: a 77-column box with the
/// product name between two colour ramps, then the build date and time on a
/// line centred for 56 columns. Leaves the centring width at 56.
void showBanner(TextConsole& console);
/// The usage text for /H and /?, centred for 76 columns (left there).
void showUsage(TextConsole& console);
/// The boxed column titles of the /INFO list; leaves the width at 76 and the
/// attribute at 7Fh.
void showListHeader(TextConsole& console);
/// One list line at the hardware cursor: name, type, resolution (width x
/// height, " ******* " for width 0), colours ("*****", "32768", "16.8m" or the
/// count) and the message in its attribute. Writes no line feed of its own
/// (the message ends with one); long names are written whole, and every
/// byte of the name shows as its glyph.
void showListLine(TextConsole& console, std::string_view fileName, std::string_view typeName,
                  int16_t height, int16_t width, int16_t colourCode, std::string_view message,
                  uint8_t messageAttribute);
