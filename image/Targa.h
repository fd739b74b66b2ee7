// image/Targa.h
// Uncompressed true-colour Targa pictures: the five-byte signature, and lines of
// 15-, 16-, 24- or 32-bit pixels from either origin.
#pragma once

#include "image/Format.h"

namespace targa {

/// True when `bytes` begin a file of this format; fills `facts`.
bool sniff(const ByteReader& bytes, Sniffed& facts);
/// The line reader for a file that `sniff` recognised.
std::unique_ptr<LineReader> makeReader(const Sniffed& facts, FatalReporter& reporter);

} // namespace targa
