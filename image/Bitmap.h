// image/Bitmap.h
// Windows and OS/2 bitmaps: identified by their headers, never shown.
#pragma once

#include "image/Format.h"

namespace bitmap {

/// True when `bytes` begin a file of this format; fills `facts`.
bool sniff(const ByteReader& bytes, Sniffed& facts);

} // namespace bitmap
