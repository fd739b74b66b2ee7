// image/Image.cpp
// The Image record: construction, naming, opening, closing, and the helpers
// its other operations share (allocation, palette progress messages).
#include "image/Image.h"

#include "base/Ascii.h"
#include "base/Path.h"

#include "image/Format.h"

#include <algorithm>

namespace {

// Given to the reporter with a line number, so that a memory error names its place.
constexpr const char* ModuleName = "IMAGE";

} // namespace

Image::Image(ImageContext& context) : context_(context)
{
    // The callback captures the reporter itself and not this Image, so the reporter has to outlive
    // the matcher.
    matcher_.setAllocationFailure(
        [&reporter = context.reporter] { reporter.raise(FatalNoMemory, ModuleName, __LINE__); });
}

Image::~Image()
{
    line15_.pixels.reset();
    line24_.pixels.reset();
    line8_.pixels.reset();
    palette_.reset();
    reader_.reset();
    // `source_` points into both `file_` and `block_`, so it is emptied before either of them
    // goes.
    source_ = FileReader();
    file_.reset();
    // The context keeps one spare block at most; when the place is taken, this block is freed with
    // the Image.
    if (block_ && !context_.spareBlock)
        context_.spareBlock = std::move(block_);
}

uint8_t Image::setFileName(std::string_view name)
{
    if (name.empty())
        return FatalFileNotFound;
    spelledPath_.assign(name);
    path_ = asciiUpper(name);

    pc::FileStatus status;
    // A missing file, or a name that is not a regular file, is no error here: time, date and size
    // become 0 and the call still returns 0.
    if (context_.pc.dos.fileStatus(spelledPath_, status) && status.regular) {
        fileTime_ = status.time;
        fileDate_ = status.date;
        fileSize_ = status.size;
    } else {
        fileTime_ = 0;
        fileDate_ = 0;
        fileSize_ = 0;
    }
    fileName_ = std::string(nameOf(path_));
    return 0;
}

// With `NotOpened` nothing is reopened: a file already held is only rewound, and without one the
// result is false.
bool Image::open(OpenMode mode)
{
    openMode_ = mode;
    if (mode == OpenMode::Reading || mode == OpenMode::Writing) {
        // What was read of an earlier file is no more.
        reader_.reset();
        source_ = FileReader();
        file_.reset();
        file_ = context_.pc.dos.openFile(
            spelledPath_, mode == OpenMode::Reading ? pc::OpenMode::Read : pc::OpenMode::Write);
    }
    if (!file_)
        return false;
    (void)file_->seek(0); // a file just opened starts at 0
    return true;
}

bool Image::open(OpenMode mode, pc::DosFileHandle file)
{
    openMode_ = mode;
    reader_.reset();
    source_ = FileReader();
    // The move releases the file held before, which is why `source_` has let go of it first.
    file_ = std::move(file);
    if (!file_)
        return false;
    (void)file_->seek(0);
    return true;
}

// Judged by `type_` alone, so a new or reset Image is not displayable.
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
    file_.reset();
    reset();
}

// `block_` stays, so that the next identify() need not allocate it again.
void Image::reset()
{
    height_ = 0;
    width_ = 0;
    depth_ = 0;
    compression_ = 0;
    lineIndex_ = -1;
    endedByKey_ = false;
    type_ = UnknownType;
    shortName_.clear();
    description_.clear();
    reader_.reset();
    source_ = FileReader();
    file_.reset(); // a file left open by a caller that resets without closing
    fileSize_ = 0;
    openMode_ = OpenMode::NotOpened;
    path_.clear();
    spelledPath_.clear();
    fileName_.clear();
    for (LineBuffer* line : {&line15_, &line24_, &line8_}) {
        line->pixels.reset();
        line->count = 0;
    }
    palette_.reset();
}

void Image::announce(std::string_view message)
{
    if (notices_)
        notices_->announce(message);
}

// `width_` must be set before the call, as recognised() does: 320 pixels of 3 bytes take 960
// bytes.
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
