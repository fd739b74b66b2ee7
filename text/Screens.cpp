// text/Screens.cpp
// The banner, the usage text and the list screens.
#include "text/Screens.h"

// FIXME: the screens are not drawn yet.
void showBanner(TextConsole&) {}
void showUsage(TextConsole&) {}
void showListHeader(TextConsole&) {}
void showListLine(TextConsole&, std::string_view, std::string_view, int16_t, int16_t, int16_t,
                  std::string_view, uint8_t)
{
}
