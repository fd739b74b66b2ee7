// image/GemImg.h
// Digital Research GEM IMG pictures: identified by the first header words,
// never shown.
#pragma once

#include "image/Format.h"

namespace gemImg {

/// True when `bytes` begin a file of this format; fills `facts`.
bool sniff(const ByteReader& bytes, Sniffed& facts);

} // namespace gemImg
