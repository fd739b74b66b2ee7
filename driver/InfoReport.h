// driver/InfoReport.h
// The values of the /MONO report, taken from the picture and the mode.
#pragma once

#include "base/Options.h"
#include "text/ImageInfoScreen.h"

class Image;
class Video;

/// The report on `image` (identified, its buffers allocated) shown in the
/// mode `video` has prepared, with the palette options of `options`.
ImageInfoReport imageInfoReport(Image& image, const Video& video, const Options& options);
