// image/Orx.h
// The program's own ORX pictures: the header, the palette of 8-bit pictures,
// and raw or run-length lines of 8-bit or 15-bit pixels.
#pragma once

#include "image/Format.h"

namespace orx {

/// True when `bytes` begin a file of this format; fills `facts`.
bool sniff(const ByteReader& bytes, Sniffed& facts);
/// The line reader for a file that `sniff` recognised.
std::unique_ptr<LineReader> makeReader(const Sniffed& facts, FatalReporter& reporter);

} // namespace orx
