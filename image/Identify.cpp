// image/Identify.cpp
// Format identification: the first format of the table whose sniff matches
// the file's first bytes decides its facts, the line buffer its reader
// needs, and where that reader starts.
#include "image/Format.h"
#include "image/Image.h"
#include "image/NativeFormat.h"

namespace {

/// The block of the file held in memory: the first bytes that the sniffs
/// look at, and later the lines read in large steps.
constexpr size_t BlockSize = size_t(256) << 10;
static_assert(BlockSize >= SniffBytes);
/// What identification reads of a file first.
constexpr size_t FirstLook = 4096;

size_t bytesPerPixel(ColorDepth form)
{
    return form == Depth8 ? 1 : form == Depth15 ? 2 : 3;
}

} // namespace

LineBuffer& Image::lineFor(ColorDepth form)
{
    return form == Depth8 ? line8_ : form == Depth15 ? line15_ : line24_;
}

ImageType Image::recognised(const Sniffed& facts, const Format* format)
{
    type_ = facts.type;
    shortName_ = facts.shortName;
    description_ = facts.description;
    if (facts.type == UnknownType)
        return type_; // the size and depth keep what they were
    width_ = facts.width;
    height_ = facts.height;
    depth_ = facts.depth;
    if (facts.hasCompression)
        compression_ = facts.compression;
    if (facts.hasFrameCount)
        frameCount_ = facts.frameCount;
    if (facts.lineForm != 0)
        allocateLine(lineFor(facts.lineForm), bytesPerPixel(facts.lineForm),
                     facts.lineAllocationLine);
    // The 8-bit ORX palette is read from the stream, right behind the header.
    source_.placeStream(facts.paletteFollows ? native::HeaderSize : facts.start);
    if (facts.paletteFollows)
        (void)readPalette({});
    if (format && format->makeReader)
        reader_ = format->makeReader(facts, context_.reporter);
    source_.startAt(facts.start);
    if (facts.paletteFollows)
        source_.adoptStreamEnd(); // a palette cut short leaves no lines to read
    return type_;
}

ImageType Image::identify()
{
    reader_.reset();
    if (!file_)
        return recognised(sniffAll({}), nullptr);
    // NOTE: the number given with each allocation is the line its memory error
    // names. The block serves every file this Image reads, one after another,
    // and the Images after it.
    if (!block_)
        block_ = context_.spareBlock ? std::move(context_.spareBlock) : allocate(BlockSize, 330);
    source_ = FileReader(file_.get(), std::span(block_.get(), BlockSize));
    // NOTE: most rules decide on a file's first bytes. They are given the
    // first FirstLook bytes, and all SniffBytes only when they looked past
    // the end of those in a file that goes on after them: the answers are
    // the same, and a file whose lines are not read next costs little.
    const Format* format = nullptr;
    size_t reach = 0;
    std::span<const uint8_t> head = source_.head(FirstLook);
    Sniffed facts = sniffAll(head, &format, &reach);
    if (reach > head.size() && head.size() == FirstLook)
        facts = sniffAll(source_.head(SniffBytes), &format);
    return recognised(facts, format);
}
