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
    console.writeString("Colors     : ");
    switch (image.depth()) {
    case Depth8: console.writeString("256 (8 bit)\n"); break;
    case Depth15: console.writeString("32768 (15 bit)\n"); break;
    case Depth24: console.writeString("16.8m (24 bit)\n"); break;
    default: console.writeString(format("%d\n", image.depth())); break;
    }
    console.writeString(format("File Size  : %ld bytes\n", long(int32_t(image.fileSize()))));
    if (image.type() == NativeType) {
        console.writeString("Compression: ");
        switch (image.compression()) {
        case 0: console.writeString("None\n"); break;
        case 1: console.writeString("RLE encoded\n"); break;
        default: console.writeString("Unknown (Probable Error in Encoding)\n"); break;
        }
    }
    if (image.depth() == Depth8 || video.colors == Depth8) {
        std::string line =
            !options.paletteFile.empty()
                ? format("Palette    : File %s\n", options.paletteFile.c_str())
                : format("Palette    : Internal #%d\n", int(options.paletteNumber));
        if (image.depth() == Depth8)
            line = "Palette    : Embedded\n";
        console.writeString(line);
    }
    if (image.type() == NativeAnimationType)
        console.writeString(format("# Frames   : %d\n", int16_t(image.frameCount())));

    console.writeString("\n\nVideo Board Info\n");
    console.writeString("----------------\n");
    console.writeString("Type      : ");
    switch (video.adapterKind) {
    case Tseng4000HiColor: console.writeString("Tseng-4000 HiColor\n"); break;
    case VesaBios: console.writeString("VESA Bios Compatible\n"); break;
    case Tseng4000: console.writeString("Tseng-4000\n"); break;
    default: console.writeString("Unknown!\n"); break;
    }
    console.writeString(
        format("Resolution: %dx%-d\n", int16_t(video.width), int16_t(video.height)));
    console.writeString("Colors    : ");
    // Any other colour code writes nothing, not even the line feed.
    switch (video.colors) {
    case Depth8: console.writeString("256 (8 bit)\n"); break;
    case Depth24: console.writeString("16.8 (24 bit)\n"); break;
    case Depth15: console.writeString("32768 (15 bit)\n"); break;
    default: break;
    }
    console.writeString(format("Mode      : 0x%0X (%d)\n", unsigned(video.biosMode),
                               int(int16_t(video.biosMode))));
    console.writeString(format("Buffer    : %04X:%04X\n", unsigned(video.frameSegment),
                               unsigned(video.frameOffset)));
    console.writeString(format("Page Size : %ld pixels\n", long(int32_t(video.bankSize))));
    console.writeString("\n\n");
    console.writeString(format("Memory Left: %lu\n", (unsigned long)memoryLeft(image, video)));

    console.selectScreen(ColorScreen);
}
