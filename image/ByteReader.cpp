// image/ByteReader.cpp
// The file side of the checked reader: one block of the file in memory,
// loaded with one read wherever a request leaves it.
#include "image/ByteReader.h"

#include "pc/Pc.h"

#include <algorithm>
#include <cstring>

FileReader::FileReader(pc::DosFile* file, std::span<uint8_t> storage)
    : file_(file), storage_(storage)
{
}

std::span<const uint8_t> FileReader::head(size_t count)
{
    count = std::min(count, storage_.size());
    if (blockStart_ != 0 || blockLength_ < count) {
        blockStart_ = 0;
        blockLength_ = 0;
        (void)load(0, count, count);
    }
    return storage_.first(std::min(count, blockLength_));
}

size_t FileReader::readAt(uint64_t offset, uint8_t* out, size_t count)
{
    size_t done = 0;
    while (done < count) {
        const uint64_t at = offset + done;
        if (at < offset)
            break; // past the largest offset there is
        if (!(at >= blockStart_ && at - blockStart_ < blockLength_) && !load(at, count - done))
            break;
        const size_t inside = size_t(at - blockStart_);
        const size_t take = std::min(count - done, blockLength_ - inside);
        std::memcpy(out + done, storage_.data() + inside, take);
        done += take;
    }
    return done;
}

std::span<const uint8_t> FileReader::viewAt(uint64_t offset, size_t count)
{
    const auto inBlock = [&] {
        return offset >= blockStart_ && offset - blockStart_ <= blockLength_ &&
               blockLength_ - size_t(offset - blockStart_) >= count;
    };
    if (count == 0 || count > storage_.size() ||
        (!inBlock() && (!load(offset, count) || !inBlock())))
        return {};
    return std::span<const uint8_t>(storage_.data() + size_t(offset - blockStart_), count);
}

uint64_t FileReader::size()
{
    const int64_t size = file_ ? file_->size() : 0;
    return size > 0 ? uint64_t(size) : 0;
}

size_t FileReader::read(uint8_t* out, size_t count)
{
    const size_t got = readAt(position_, out, count);
    position_ += got;
    if (got < count)
        ended_ = true;
    return got;
}

void FileReader::startAt(uint64_t offset)
{
    position_ = offset;
    ended_ = false;
}

void FileReader::adoptStreamEnd()
{
    ended_ = file_ && file_->atEnd();
}

void FileReader::placeStream(uint64_t offset)
{
    if (file_ && offset <= uint64_t(INT64_MAX))
        (void)file_->seek(int64_t(offset));
}

bool FileReader::load(uint64_t offset, size_t count, size_t least)
{
    if (!file_ || storage_.empty() || offset >= knownEnd_)
        return false;
    // NOTE: a read takes `least` bytes or what the request needs, up to the
    // whole block: by default a step that the processor's cache holds beside
    // what is made of it, where a larger block would be copied out to memory
    // and fetched back.
    const size_t wanted = std::min(storage_.size(), std::max(count, least));
    uint64_t start = offset;
    if (offset < blockStart_ && blockLength_ != 0) {
        // Reading backwards: the block ends where the request does.
        const uint64_t end = offset + std::min(count, storage_.size());
        start = end > wanted ? end - wanted : 0;
    }
    if (start > uint64_t(INT64_MAX))
        return false;
    if (file_->tell() != int64_t(start) && !file_->seek(int64_t(start)))
        return false;
    const size_t got = file_->read(storage_.data(), wanted);
    blockStart_ = start;
    blockLength_ = got;
    if (got < wanted)
        knownEnd_ = start + got;
    return offset - start < got;
}
