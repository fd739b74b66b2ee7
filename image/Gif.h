// image/Gif.h
// GIF pictures: identified by the signature and the logical screen
// descriptor, never shown.
#pragma once

#include "image/Format.h"

namespace gif {

/// True when `bytes` begin a file of this format; fills `facts`.
bool sniff(const ByteReader& bytes, Sniffed& facts);

} // namespace gif
