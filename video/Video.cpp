// video/Video.cpp
// The mode table, mode selection and the way back to text.
#include "video/Video.h"

Video::Video(pc::Pc& pc, ErrorReporter& reporter) : pc_(pc), reporter_(reporter) {}

Video::~Video() { leaveGraphics(); }

uint8_t Video::selectMode(int16_t) { return 1; } // FIXME: the mode table is not built yet
uint8_t Video::detectVesa() { return 0; }
uint8_t Video::setMode() { return 1; }

void Video::leaveGraphics()
{
    line15_.pixels.reset();
    line24_.pixels.reset();
    line8_.pixels.reset();
    if (savedBiosMode != 0) {
        pc_.bios.setMode(uint8_t(savedBiosMode));
        savedBiosMode = 0;
    }
}
