// image/Image.cpp
// The Image record: construction, naming, opening, closing.
#include "image/Image.h"

// FIXME: the Image is not built yet.
Image::Image(ImageContext& context) : context_(context) {}
Image::~Image() = default;
