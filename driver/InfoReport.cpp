// driver/InfoReport.cpp
// The /MONO report's values, and the estimate of the memory left.
#include "driver/InfoReport.h"

#include "image/Image.h"
#include "video/Video.h"

namespace {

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

ImageInfoReport imageInfoReport(Image& image, const Video& video, const Options& options)
{
    ImageInfoReport report;
    report.path = image.path();
    report.description = image.description();
    report.width = image.width();
    report.height = image.height();
    report.depth = image.depth();
    report.fileSize = image.fileSize();
    report.native = image.type() == NativeType;
    report.compression = image.compression();
    report.animation = image.type() == NativeAnimationType;
    report.frameCount = image.frameCount();
    report.paletteFile = options.paletteFile;
    report.paletteNumber = options.paletteNumber;
    report.adapterKind = video.adapterKind;
    report.modeWidth = video.width;
    report.modeHeight = video.height;
    report.modeColors = video.colors;
    report.biosMode = video.biosMode;
    report.frameSegment = video.frameSegment;
    report.frameOffset = video.frameOffset;
    report.bankSize = video.bankSize;
    report.memoryLeft = memoryLeft(image, video);
    return report;
}
