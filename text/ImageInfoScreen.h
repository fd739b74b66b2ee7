// text/ImageInfoScreen.h
// The report on the picture and the graphics mode that the monochrome screen
// shows while the colour screen is in graphics.
#pragma once

class Image;
class TextConsole;
class Video;
struct Options;

/// Clears the monochrome screen and writes "Image Information" (the picture
/// and the palette options), "Video Board Info" (the current mode) and the
/// memory left. The console's target is the colour screen afterwards.
void showImageInfo(Image& image, const Video& video, TextConsole& console, Options options);
