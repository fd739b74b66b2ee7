// image/Pvray.h
// PVRay ray-tracer dumps: width and height, then line records of a line
// number and three colour planes.
#pragma once

#include "image/Format.h"

namespace pvray {

/// True when `bytes` begin a file of this format; fills `facts`.
bool sniff(const ByteReader& bytes, Sniffed& facts);
/// The line reader for a file that `sniff` recognised.
std::unique_ptr<LineReader> makeReader(const Sniffed& facts, FatalReporter& reporter);

} // namespace pvray
