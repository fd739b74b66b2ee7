// image/OrxAnimation.h
// ORX animations: the header and its frame count; the frame stream is
// played by the viewer.
#pragma once

#include "image/Format.h"

namespace orxAnimation {

/// True when `bytes` begin a file of this format; fills `facts`.
bool sniff(const ByteReader& bytes, Sniffed& facts);

} // namespace orxAnimation
