// image/Identify.cpp
// Format identification: which of the eleven formats a file is, its size and
// colours, the buffers its line reader needs.
#include "image/Image.h"

ImageType Image::identify()
{
    // FIXME: formats are not recognised yet.
    type_ = UnknownType;
    shortName_ = "Unkwn";
    description_ = "Unknown Image Format";
    return type_;
}
