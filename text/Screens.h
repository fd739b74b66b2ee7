// text/Screens.h
// The fixed screens: the banner, the usage text, and the /INFO list.
#pragma once

#include "text/TextConsole.h"

#include <cstdint>
#include <string_view>

inline constexpr char VersionText[] = "4.00";

void showBanner(TextConsole& console);
void showUsage(TextConsole& console);
void showListHeader(TextConsole& console);
/// One list line; writes no line feed of its own (the message ends with one).
void showListLine(TextConsole& console, std::string_view fileName, std::string_view typeName,
                  int16_t height, int16_t width, int16_t colourCode, std::string_view message,
                  uint8_t messageAttribute);
