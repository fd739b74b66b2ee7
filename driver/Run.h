// driver/Run.h
// The run-wide objects of one program run, built before the entry and
// destroyed after it in the reverse order: the reporter, then the Video.
#pragma once

#include "image/Image.h"
#include "pc/Pc.h"
#include "text/ErrorReporter.h"
#include "video/Video.h"

struct Run {
    explicit Run(pc::Pc& machine)
        : pc(machine), reporter(machine.process),
          video(machine, reporter), images{machine, reporter, caches}
    {
        reporter.attachGraphics(&video);
    }

    pc::Pc& pc;
    ErrorReporter reporter;
    Video video;
    ColourCaches caches;
    ImageContext images;
};
