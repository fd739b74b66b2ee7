// image/MacPaint.h
// MacPaint pictures in a MacBinary wrapper: identified by the file type,
// never shown.
#pragma once

#include "image/Format.h"

namespace macPaint {

/// True when `bytes` begin a file of this format; fills `facts`.
bool sniff(const ByteReader& bytes, Sniffed& facts);

} // namespace macPaint
