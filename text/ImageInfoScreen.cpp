// text/ImageInfoScreen.cpp
// The image and video board report on the monochrome screen.
#include "text/ImageInfoScreen.h"

#include "driver/Options.h"
#include "image/Image.h"
#include "text/TextConsole.h"
#include "video/Video.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

/// One formatted line, as long as its values make it.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...)
{
    va_list arguments;
    va_start(arguments, pattern);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, pattern, arguments);
    va_end(arguments);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

// NOTE: the emulated PC hands the program all of conventional memory. DOS,
// the program's code, its stack and its static data take a fixed part of it;
// the heap blocks of the picture in view (line buffers, palette, the
// matcher's entries, the display line) come off the rest.
constexpr uint32_t ConventionalMemory = 640 * 1024;
constexpr uint32_t ResidentSize = 112 * 1024;
constexpr uint32_t MatcherEntrySize = 16; ///< one list node and its 5-byte block

uint32_t heapInUse(Image& image, const Video& video)
{
    uint32_t used = 0;
    if (image.line8().pixels)
        used += image.width();
    if (image.line15().pixels)
        used += uint32_t(image.width()) * 2;
    if (image.line24().pixels)
        used += uint32_t(image.width()) * 3;
    if (image.type() == PVRayType)
        used += uint32_t(image.width()) * 3;
    if (image.palette())
        used += 768;
    used += uint32_t(image.matcher().colorCount()) * MatcherEntrySize;
    if (video.line8().pixels)
        used += video.line8().count;
    if (video.line15().pixels)
        used += uint32_t(video.line15().count) * 2;
    return used;
}

uint32_t memoryLeft(Image& image, const Video& video)
{
    const uint32_t used = ResidentSize + heapInUse(image, video);
    uint32_t left = used < ConventionalMemory ? ConventionalMemory - used : 0;
    if (left > 16)
        left -= 16;
    return left & ~uint32_t(15);
}

} // namespace

void showImageInfo(Image& image, const Video& video, TextConsole& console, Options options)
{
    console.selectScreen(MonoScreen);
    console.clear();

    console.writeString("Image Information\n");
    console.writeString("-----------------\n");
    console.writeString(format("Filename   : %s\n", image.path().c_str()));
    console.writeString(format("Type       : %s\n", image.description().c_str()));
    console.writeString(
        format("Resolution : %dx%d\n", int16_t(image.width()), int16_t(image.height())));
    const ColorDepth depth = image.depth();
    console.writeString("Colors     : ");
    console.writeString(depth == Depth8    ? "256 (8 bit)\n"
                        : depth == Depth15 ? "32768 (15 bit)\n"
                        : depth == Depth24 ? "16.8m (24 bit)\n"
                                           : format("%d\n", depth));
    console.writeString(format("File Size  : %ld bytes\n", long(int32_t(image.fileSize()))));
    if (image.type() == NativeType) {
        const uint8_t compression = image.compression();
        console.writeString("Compression: ");
        console.writeString(compression == 0   ? "None\n"
                            : compression == 1 ? "RLE encoded\n"
                                               : "Unknown (Probable Error in Encoding)\n");
    }
    if (depth == Depth8 || video.colors == Depth8) {
        // A picture of palette indices brings its own palette.
        if (depth == Depth8)
            console.writeString("Palette    : Embedded\n");
        else if (!options.paletteFile.empty())
            console.writeString(format("Palette    : File %s\n", options.paletteFile.c_str()));
        else
            console.writeString(format("Palette    : Internal #%d\n", int(options.paletteNumber)));
    }
    if (image.type() == NativeAnimationType)
        console.writeString(format("# Frames   : %d\n", int16_t(image.frameCount())));

    console.writeString("\n\nVideo Board Info\n");
    console.writeString("----------------\n");
    const uint8_t kind = video.adapterKind;
    console.writeString("Type      : ");
    console.writeString(kind == Tseng4000HiColor ? "Tseng-4000 HiColor\n"
                        : kind == VesaBios       ? "VESA Bios Compatible\n"
                        : kind == Tseng4000      ? "Tseng-4000\n"
                                                 : "Unknown!\n");
    console.writeString(
        format("Resolution: %dx%-d\n", int16_t(video.width), int16_t(video.height)));
    // Any other colour code writes nothing, not even the line feed.
    console.writeString("Colors    : ");
    console.writeString(video.colors == Depth8    ? "256 (8 bit)\n"
                        : video.colors == Depth24 ? "16.8 (24 bit)\n"
                        : video.colors == Depth15 ? "32768 (15 bit)\n"
                                                  : "");
    console.writeString(
        format("Mode      : 0x%0X (%d)\n", unsigned(video.biosMode), int(int16_t(video.biosMode))));
    console.writeString(format("Buffer    : %04X:%04X\n", unsigned(video.frameSegment),
                               unsigned(video.frameOffset)));
    console.writeString(format("Page Size : %ld pixels\n", long(int32_t(video.bankSize))));
    console.writeString("\n\n");
    console.writeString(format("Memory Left: %lu\n", (unsigned long)memoryLeft(image, video)));

    console.selectScreen(ColorScreen);
}
