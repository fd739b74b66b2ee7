// image/Vivid.h
// Vivid ray-tracer pictures: a header of big-endian words, then runs of
// 24-bit pixels that pay no heed to lines.
#pragma once

#include "image/Format.h"

namespace vivid {

/// True when `bytes` begin a file of this format; fills `facts`.
bool sniff(const ByteReader& bytes, Sniffed& facts);
/// The line reader for a file that `sniff` recognised.
std::unique_ptr<LineReader> makeReader(const Sniffed& facts, FatalReporter& reporter);

} // namespace vivid
