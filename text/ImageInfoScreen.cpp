// text/ImageInfoScreen.cpp
// The image and video board report on the monochrome screen.
#include "text/ImageInfoScreen.h"

#include "base/AdapterKind.h"
#include "base/Format.h"
#include "text/TextConsole.h"

// Turns a filled-in report into a fixed run of console writes: picture lines, board lines, the
// memory figure. The layout comes from the order of the writes and their line feeds, so each
// optional line (compression, palette, frame count) moves every later row down by one. The report
// is only read. The console's target is shared state, switched to monochrome for the writes and to
// colour at the end.
void showImageInfo(const ImageInfoReport& report, TextConsole& console)
{
    // Must come before clear(), which blanks the current target and homes that target's cursor;
    // with the colour screen selected it would wipe colour text memory instead.
    console.selectScreen(pc::TextScreen::Mono);
    console.clear();

    console.writeString("Image Information\n");
    console.writeString("-----------------\n");
    // Names show every byte as its glyph.
    console.writeString("Filename   : ");
    // writeString would act on bytes such as 0Ah or 09h and stop at a null byte, breaking the row;
    // the real line feed is therefore sent separately.
    console.writeGlyphs(report.path);
    console.putChar('\n');
    console.writeString(format("Type       : %s\n", report.description.c_str()));
    console.writeString(
        format("Resolution : %dx%d\n", int16_t(report.width), int16_t(report.height)));
    const ColorDepth depth = report.depth;
    console.writeString("Colors     : ");
    // A depth other than these three is printed as its bare number.
    console.writeString(depth == Depth8    ? "256 (8 bit)\n"
                        : depth == Depth15 ? "32768 (15 bit)\n"
                        : depth == Depth24 ? "16.8m (24 bit)\n"
                                           : format("%d\n", depth));
    console.writeString(format("File Size  : %ld bytes\n", long(int32_t(report.fileSize))));
    if (report.native) {
        const uint8_t compression = report.compression;
        console.writeString("Compression: ");
        console.writeString(compression == 0   ? "None\n"
                            : compression == 1 ? "RLE encoded\n"
                                               : "Unknown (Probable Error in Encoding)\n");
    }
    // A 24-bit picture in a 256-colour mode has no palette of its own, so the line names the file
    // or the internal number. An 8-bit picture says "Embedded" even when a palette file is set.
    if (depth == Depth8 || report.modeColors == Depth8) {
        // A picture of palette indices brings its own palette.
        if (depth == Depth8)
            console.writeString("Palette    : Embedded\n");
        else if (!report.paletteFile.empty()) {
            console.writeString("Palette    : File ");
            console.writeGlyphs(report.paletteFile);
            console.putChar('\n');
        } else
            console.writeString(format("Palette    : Internal #%d\n", int(report.paletteNumber)));
    }
    if (report.animation)
        console.writeString(format("# Frames   : %d\n", int16_t(report.frameCount)));

    console.writeString("\n\nVideo Board Info\n");
    console.writeString("----------------\n");
    const uint8_t kind = report.adapterKind;
    console.writeString("Type      : ");
    console.writeString(kind == Tseng4000HiColor ? "Tseng-4000 HiColor\n"
                        : kind == VesaBios       ? "VESA Bios Compatible\n"
                        : kind == Tseng4000      ? "Tseng-4000\n"
                                                 : "Unknown!\n");
    console.writeString(
        format("Resolution: %dx%-d\n", int16_t(report.modeWidth), int16_t(report.modeHeight)));
    // Any other colour code writes nothing, not even the line feed.
    console.writeString("Colors    : ");
    // With colour code 16, for example, the row stays open and the next write joins it: "Colors
    // : Mode      : 0x2E (46)".
    console.writeString(report.modeColors == Depth8    ? "256 (8 bit)\n"
                        : report.modeColors == Depth24 ? "16.8 (24 bit)\n"
                        : report.modeColors == Depth15 ? "32768 (15 bit)\n"
                                                       : "");
    // One number in both bases: 0x105 shows as "0x105 (261)".
    console.writeString(format("Mode      : 0x%0X (%d)\n", unsigned(report.biosMode),
                               int(int16_t(report.biosMode))));
    console.writeString(format("Buffer    : %04X:%04X\n", unsigned(report.frameSegment),
                               unsigned(report.frameOffset)));
    console.writeString(format("Page Size : %ld pixels\n", long(int32_t(report.bankSize))));
    console.writeString("\n\n");
    console.writeString(format("Memory Left: %lu\n", (unsigned long)report.memoryLeft));

    // Must stay last: later console writes go to whichever target is selected.
    console.selectScreen(pc::TextScreen::Colour);
}
