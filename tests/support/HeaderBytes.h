// tests/support/HeaderBytes.h
// A builder of file headers field by field, and a table check for the sniff
// of one format over such bytes.
#pragma once

#include "image/Format.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

/// File bytes written field by field at given offsets; gaps are zeros.
class Header {
public:
    Header& text(size_t at, std::string_view value) { return put(at, value); }
    Header& byte(size_t at, uint8_t value) { return put(at, std::string(1, char(value))); }
    Header& le(size_t at, uint16_t value)
    {
        return byte(at, uint8_t(value)).byte(at + 1, uint8_t(value >> 8));
    }
    Header& be(size_t at, uint16_t value)
    {
        return byte(at, uint8_t(value >> 8)).byte(at + 1, uint8_t(value));
    }
    Header& le32(size_t at, uint32_t value)
    {
        return le(at, uint16_t(value)).le(at + 2, uint16_t(value >> 16));
    }
    /// Zeros up to `size` bytes in all.
    Header& size(size_t size)
    {
        bytes_.resize(size, '\0');
        return *this;
    }
    Header& cut(size_t size) { return this->size(size); }
    std::string bytes() const { return bytes_; }

private:
    Header& put(size_t at, std::string_view value)
    {
        if (bytes_.size() < at + value.size())
            bytes_.resize(at + value.size(), '\0');
        bytes_.replace(at, value.size(), value);
        return *this;
    }
    std::string bytes_;
};

/// What one sniff should make of some bytes; `recognised` false means the
/// sniff declines them (and the rest does not matter).
struct SniffCase {
    const char* name;
    std::string bytes;
    bool recognised;
    uint16_t width = 0;
    uint16_t height = 0;
    ColorDepth depth = 0;
    std::string shortName = {};
    std::string description = {};
};

inline std::span<const uint8_t> asBytes(const std::string& bytes)
{
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

/// Runs `sniff` over every case; a recognised file must be of `type`.
inline void expectSniffs(bool (*sniff)(const ByteReader&, Sniffed&), ImageType type,
                         const std::vector<SniffCase>& cases)
{
    for (const SniffCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sniffed facts;
        ASSERT_EQ(sniff(ByteReader(asBytes(c.bytes)), facts), c.recognised);
        if (!c.recognised)
            continue;
        EXPECT_EQ(facts.type, type);
        EXPECT_EQ(facts.width, c.width);
        EXPECT_EQ(facts.height, c.height);
        EXPECT_EQ(facts.depth, c.depth);
        EXPECT_EQ(std::string(facts.shortName), c.shortName);
        EXPECT_EQ(std::string(facts.description), c.description);
    }
}

} // namespace testing_support
