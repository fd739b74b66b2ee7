// image/Pcx.h
// PC Paintbrush pictures: identified by the manufacturer byte and the image
// window, never shown.
#pragma once

#include "image/Format.h"

namespace pcx {

/// True when `bytes` begin a file of this format; fills `facts`.
bool sniff(const ByteReader& bytes, Sniffed& facts);

} // namespace pcx
