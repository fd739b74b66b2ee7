// tests/fuzz/SniffFuzz.cpp
// Arbitrary bytes as the first bytes of a file, through every format's sniff
// on its own and through the table, with no file and no Image.
#include "image/Format.h"
#include "tests/fuzz/FuzzTarget.h"

#include <cstdlib>
#include <cstring>

namespace {

/// The names fit their fields and a recognised type is one of the eleven.
void check(const Sniffed& facts)
{
    if (facts.type > NativeAnimationType || strnlen(facts.shortName, 7) > 6 ||
        strnlen(facts.description, 40) > 39)
        std::abort();
    if (facts.type != UnknownType && facts.shortName[0] == '\0')
        std::abort();
}

} // namespace

int fuzz_targets::sniff(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const ByteReader reader(bytes);
    for (const Format& format : formats()) {
        Sniffed facts;
        if (format.sniff(reader, facts))
            check(facts);
    }
    const Format* format = nullptr;
    const Sniffed facts = sniffAll(bytes, &format);
    check(facts);
    if ((format == nullptr) != (facts.type == UnknownType))
        std::abort();
    return 0;
}

QUARVIX_FUZZ_TARGET(fuzz_targets::sniff)
