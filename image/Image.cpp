// image/Image.cpp
// The Image record: construction, naming, opening, closing, and the helpers
// its other operations share (allocation, palette progress messages).
#include "image/Image.h"

#include "text/TextConsole.h"

#include <algorithm>

namespace {

constexpr const char* ModuleName = "IMAGE";

/// The name and extension of a DOS path: everything after the last drive
/// colon or directory separator.
std::string nameAndExtension(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

Image::Image(ImageContext& context) : context_(context)
{
    matcher_.setAllocationFailure(
        [&reporter = context.reporter] { reporter.raise(FatalNoMemory, ModuleName, __LINE__); });
}

Image::~Image()
{
    line15_.pixels.reset();
    line24_.pixels.reset();
    line8_.pixels.reset();
    palette_.reset();
    if (file_)
        std::fclose(file_);
    redPlane_.reset();
    greenPlane_.reset();
    bluePlane_.reset();
}

uint8_t Image::setFileName(std::string_view name)
{
    if (name.empty())
        return FatalFileNotFound;
    path_.assign(name);
    // Only the ASCII letters change case, whatever the host's locale.
    std::transform(path_.begin(), path_.end(), path_.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });

    pc::DosSearch search;
    if (context_.pc.dos.findFirst(path_, 0, search)) {
        fileTime_ = search.found.time;
        fileDate_ = search.found.date;
        fileSize_ = search.found.size;
    } else {
        fileTime_ = 0;
        fileDate_ = 0;
        fileSize_ = 0;
    }
    fileName_ = nameAndExtension(path_);
    return 0;
}

bool Image::open(uint8_t mode)
{
    openMode_ = mode;
    const char* streamMode = mode == OpenForReading   ? "rb"
                             : mode == OpenForWriting ? "wb"
                                                      : nullptr;
    if (streamMode) {
        if (file_)
            std::fclose(file_);
        file_ = context_.pc.dos.openFile(path_, streamMode);
    }
    if (!file_)
        return false;
    std::fseek(file_, 0, SEEK_SET);
    return true;
}

bool Image::isDisplayable() const
{
    switch (type_) {
    case TargaType:
    case VividType:
    case NativeType:
    case PVRayType:
    case NativeAnimationType:
        return true;
    default:
        return false;
    }
}

void Image::close()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    reset();
}

void Image::reset()
{
    height_ = 0;
    width_ = 0;
    depth_ = 0;
    compression_ = 0;
    lineIndex_ = -1;
    type_ = UnknownType;
    shortName_.clear();
    description_.clear();
    if (file_) {
        // A stream left open by a caller that resets without closing.
        std::fclose(file_);
        file_ = nullptr;
    }
    fileSize_ = 0;
    openMode_ = NotOpened;
    path_.clear();
    fileName_.clear();
    for (LineBuffer* line : {&line15_, &line24_, &line8_}) {
        line->pixels.reset();
        line->count = 0;
    }
    palette_.reset();
    redPlane_.reset();
    greenPlane_.reset();
    bluePlane_.reset();
    fillPosition_ = 0;
}

void Image::announce(std::string_view message)
{
    if (!console_ || !console_->isMonoPresent())
        return;
    console_->selectScreen(MonoScreen);
    console_->writeString(message);
    console_->selectScreen(ColorScreen);
}

void Image::allocateLine(LineBuffer& buffer, size_t bytesPerPixel, uint16_t line)
{
    buffer.pixels = allocate(size_t(width_) * bytesPerPixel, line);
    buffer.count = width_;
    buffer.columnStep = 0;
    buffer.rowStep = 1;
}

Bytes Image::allocate(size_t bytes, uint16_t line)
{
    return context_.reporter.allocate(bytes, ModuleName, line);
}
