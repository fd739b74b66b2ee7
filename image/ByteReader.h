// image/ByteReader.h
// The one checked reader of untrusted bytes: fields of bytes in memory at
// absolute offsets, and the bytes of an open file read in large blocks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pc {
class DosFile;
}

/// `a` × `b` in `out`; false (and `out` untouched) when it does not fit.
[[nodiscard]] inline bool checkedProduct(size_t a, size_t b, size_t& out)
{
    if (b != 0 && a > SIZE_MAX / b)
        return false;
    out = a * b;
    return true;
}

/// `a` + `b` in `out`; false (and `out` untouched) when it does not fit.
[[nodiscard]] inline bool checkedSum(size_t a, size_t b, size_t& out)
{
    if (a > SIZE_MAX - b)
        return false;
    out = a + b;
    return true;
}

/// Reads fields of untrusted bytes at absolute offsets. A read succeeds in
/// full or returns false and leaves its output unchanged: bytes beyond the
/// end never take part in a test.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    /// How many bytes there are; a question about all of them (see `reach`).
    size_t size() const
    {
        reach_ = SIZE_MAX;
        return bytes_.size();
    }

    /// True when `count` bytes from `offset` lie inside the bytes.
    bool has(size_t offset, size_t count) const
    {
        reach_ = std::max(reach_, count > SIZE_MAX - offset ? SIZE_MAX : offset + count);
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }

    /// How far the questions asked so far have looked: the end of the
    /// furthest range asked for, SIZE_MAX once the size was asked. Within
    /// the bytes, more bytes after them would have changed no answer.
    size_t reach() const { return reach_; }

    /// The `count` bytes from `offset`; empty when they do not all exist.
    std::span<const uint8_t> span(size_t offset, size_t count) const
    {
        return has(offset, count) ? bytes_.subspan(offset, count) : std::span<const uint8_t>();
    }

    [[nodiscard]] bool byte(size_t offset, uint8_t& out) const
    {
        if (!has(offset, 1))
            return false;
        out = bytes_[offset];
        return true;
    }

    /// A 16-bit word, low byte first.
    [[nodiscard]] bool le16(size_t offset, uint16_t& out) const
    {
        if (!has(offset, 2))
            return false;
        out = uint16_t(bytes_[offset] | bytes_[offset + 1] << 8);
        return true;
    }

    /// A 16-bit word, high byte first.
    [[nodiscard]] bool be16(size_t offset, uint16_t& out) const
    {
        if (!has(offset, 2))
            return false;
        out = uint16_t(bytes_[offset] << 8 | bytes_[offset + 1]);
        return true;
    }

    /// A 32-bit word, low byte first.
    [[nodiscard]] bool le32(size_t offset, uint32_t& out) const
    {
        if (!has(offset, 4))
            return false;
        out = uint32_t(bytes_[offset]) | uint32_t(bytes_[offset + 1]) << 8 |
              uint32_t(bytes_[offset + 2]) << 16 | uint32_t(bytes_[offset + 3]) << 24;
        return true;
    }

    /// True when the bytes from `offset` are exactly `text`.
    bool matches(size_t offset, std::string_view text) const
    {
        if (!has(offset, text.size()))
            return false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (bytes_[offset + i] != uint8_t(text[i]))
                return false;
        }
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    mutable size_t reach_ = 0;
};

/// The bytes of a file opened for reading, at absolute offsets or from a
/// position that moves on, served from one large block held in memory. The
/// file is read only when a request leaves the block, and its handle moved
/// only when the block to read is not where the handle stands.
class FileReader {
public:
    /// Reads from `file` (none: every read finds the end) through the block
    /// `storage`, which belongs to the caller and outlives the reader.
    FileReader(pc::DosFile* file, std::span<uint8_t> storage);
    FileReader() = default;

    /// The first `count` bytes of the file, or all of it when it is shorter;
    /// no more of the file is read.
    std::span<const uint8_t> head(size_t count);

    /// Up to `count` bytes from `offset` into `out`; returns how many there
    /// were (fewer only at the end of the file). The position is not used.
    size_t readAt(uint64_t offset, uint8_t* out, size_t count);
    /// The `count` bytes from `offset` where they lie in the reader's block,
    /// valid until the next read; empty when the file holds fewer of them or
    /// they do not fit in one block (`readAt` gets them then).
    std::span<const uint8_t> viewAt(uint64_t offset, size_t count);

    /// The file's size in bytes as its handle knows it; 0 without a file.
    uint64_t size();

    /// Sequential reads from the position, which each advances by what it
    /// got. A read that finds fewer bytes than asked for marks the end.
    size_t read(uint8_t* out, size_t count);
    /// One byte from the position; false (and the end marked) when none is left.
    [[nodiscard]] bool readByte(uint8_t& out)
    {
        if (position_ >= blockStart_ && position_ - blockStart_ < blockLength_) {
            out = storage_[size_t(position_ - blockStart_)];
            ++position_;
            return true;
        }
        return read(&out, 1) == 1;
    }

    /// Continues sequential reading from `offset`, the end not yet met.
    void startAt(uint64_t offset);
    /// Takes the end mark from the handle itself, after others have read it
    /// directly and may have run into its end.
    void adoptStreamEnd();
    /// True once a sequential read has run into the end of the file.
    bool ended() const { return ended_; }

    /// Puts the handle itself at `offset`, for those who read it directly.
    void placeStream(uint64_t offset);

private:
    /// Loads the block holding `offset` (placed before it when reading
    /// backwards), reading at least `least` bytes where the block holds
    /// them; false when the file holds nothing there.
    bool load(uint64_t offset, size_t count, size_t least = ReadStep);

    static constexpr size_t ReadStep = size_t(128) << 10;

    pc::DosFile* file_ = nullptr;
    std::span<uint8_t> storage_;
    /// The block holds the file's bytes from `blockStart_`, `blockLength_` of them.
    uint64_t blockStart_ = 0;
    size_t blockLength_ = 0;
    /// Where the file ends, once a block has been cut short by it.
    uint64_t knownEnd_ = UINT64_MAX;
    uint64_t position_ = 0;
    bool ended_ = false;
};
