// tests/fuzz/KeyDecoderFuzz.cpp
// Feeds arbitrary terminal input to the key decoder in arbitrary pieces,
// with and without the end of the escape wait: it must neither crash nor
// hold back more than it was given, and a flush must leave nothing behind.
#include "host/KeyDecoder.h"
#include "tests/fuzz/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

int fuzz_targets::keyDecoder(const uint8_t* data, size_t size)
{
    host::KeyDecoder decoder;
    size_t at = 0;
    while (at < size) {
        // One control byte: the piece's length and whether the wait ended.
        const uint8_t control = data[at++];
        const size_t length = std::min<size_t>(control & 0x1F, size - at);
        decoder.feed(std::string_view(reinterpret_cast<const char*>(data + at), length));
        at += length;
        const bool flush = (control & 0x80) != 0;
        for (const host::Key& key : decoder.take(flush))
            if (key.kind == host::Key::Kind::Interrupt && key.code != 3)
                std::abort();
        if (flush && decoder.holding())
            std::abort();
    }
    decoder.take(true);
    if (decoder.holding())
        std::abort();
    return 0;
}

QUARVIX_FUZZ_TARGET(fuzz_targets::keyDecoder)
