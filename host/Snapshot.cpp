// host/Snapshot.cpp
// PNG output of the board's screen through libpng.
#include "host/Snapshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

namespace host {

namespace {

/// libpng reports errors through a longjmp; this is its target.
struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

/// Where libpng's bytes go. No exception may cross libpng's C frames: memory
/// that runs out marks the file as failed instead.
struct PngSink {
    std::string& out;
    bool outOfMemory = false;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    PngSink& sink = *static_cast<PngSink*>(png_get_io_ptr(png));
    try {
        sink.out.append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        sink.outOfMemory = true;
    }
}

void flushNothing(png_structp) {}

bool writeRows(PngSink& sink, unsigned width, unsigned height, std::span<const uint8_t> rgb)
{
    PngWrite write;
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!write.png)
        return false;
    write.info = png_create_info_struct(write.png);
    if (!write.info)
        return false;
    if (setjmp(png_jmpbuf(write.png)))
        return false;
    png_set_write_fn(write.png, &sink, appendBytes, flushNothing);
    // NOTE: a fast zlib level and one fixed filter: the files stay lossless
    // and a little larger, and most of the time of a snapshot run was zlib's
    // search at the default level and libpng's trial of every filter. The
    // Sub filter suits screens of flat areas and smooth gradients.
    png_set_compression_level(write.png, 1);
    png_set_filter(write.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(write.png, write.info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(write.png, write.info);
    for (unsigned y = 0; y < height; ++y)
        png_write_row(write.png, rgb.data() + size_t(y) * width * 3);
    png_write_end(write.png, nullptr);
    return !sink.outOfMemory;
}

} // namespace

bool encodePng(unsigned width, unsigned height, std::span<const uint8_t> rgb, std::string& png)
{
    png.clear();
    if (width == 0 || height == 0 || rgb.size() != size_t(width) * height * 3)
        return false;
    PngSink sink{png};
    return writeRows(sink, width, height, rgb);
}

bool writePng(const std::string& path, unsigned width, unsigned height,
              std::span<const uint8_t> rgb)
{
    std::string png, error;
    return encodePng(width, height, rgb, png) && replaceFile(path, png, error);
}

std::string SnapshotSeries::nextPath() const
{
    char name[32];
    std::snprintf(name, sizeof name, "screen-%03u.png", taken_ + 1);
    return (std::filesystem::path(directory_) / name).string();
}

bool SnapshotSeries::take(const pc::SvgaBoard& board)
{
    const pc::DisplayMode& mode = board.mode();
    if (!mode.graphics)
        return false;
    if (!folder_.isOpen() && !folder_.open(directory_, true)) {
        lastError_ = std::strerror(errno);
        return false;
    }
    std::string png;
    if (!encodePng(mode.width, mode.height, board.screenRgb(), png)) {
        lastError_ = "the screen could not be encoded";
        return false;
    }
    const std::string path = nextPath();
    if (!replaceFileIn(folder_, std::filesystem::path(path).filename().string(), png, lastError_))
        return false;
    ++taken_;
    return true;
}

} // namespace host
