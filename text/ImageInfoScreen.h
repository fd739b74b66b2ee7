// text/ImageInfoScreen.h
// The report on the picture and the graphics mode that the monochrome screen
// shows while the colour screen is in graphics.
#pragma once

#include "base/ColorDepth.h"

#include <cstdint>
#include <string>

class TextConsole;

/// What the report shows, as plain values: the viewer fills it from the
/// picture, the selected mode and the options.
struct ImageInfoReport {
    // Image Information
    std::string path;
    std::string description;
    uint16_t width = 0;
    uint16_t height = 0;
    ColorDepth depth = 0;
    uint32_t fileSize = 0;
    bool native = false; ///< an ORX image: the compression line shows
    uint8_t compression = 0;
    bool animation = false; ///< an ORX animation: the frame count shows
    uint16_t frameCount = 0;
    std::string paletteFile; ///< empty: the internal palette
    uint8_t paletteNumber = 0;
    // Video Board Info
    uint8_t adapterKind = 0; ///< an AdapterKind; any other value is unknown
    uint16_t modeWidth = 0;
    uint16_t modeHeight = 0;
    ColorDepth modeColors = 0;
    uint16_t biosMode = 0;
    uint16_t frameSegment = 0;
    uint16_t frameOffset = 0;
    uint32_t bankSize = 0;
    uint32_t memoryLeft = 0; ///< bytes
};

/// Clears the monochrome screen and writes "Image Information" (the picture
/// and the palette options), "Video Board Info" (the current mode) and the
/// memory left. The console's target is the colour screen afterwards.
void showImageInfo(const ImageInfoReport& report, TextConsole& console);
