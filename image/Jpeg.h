// image/Jpeg.h
// JPEG pictures with a JFIF marker: identified, never sized or shown.
#pragma once

#include "image/Format.h"

namespace jpeg {

/// True when `bytes` begin a file of this format; fills `facts`.
bool sniff(const ByteReader& bytes, Sniffed& facts);

} // namespace jpeg
