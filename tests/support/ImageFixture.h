// tests/support/ImageFixture.h
// A test fixture for image code: a headless machine working in a fresh
// directory, with the reporter, colour caches and context images share.
#pragma once

#include "image/Image.h"
#include "pc/Machine.h"
#include "tests/support/MachineFixture.h"
#include "text/ErrorReporter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace testing_support {

/// A machine whose current directory is `dir`, and everything an Image needs
/// to run on it. Tests write their files into `dir` and open them by name.
class ImageFixture : public ::testing::Test {
protected:
    /// `adjust` may change further settings of the machine before it is built.
    explicit ImageFixture(std::function<void(pc::MachineConfig&)> adjust = {})
        : machine(configIn(dir, std::move(adjust)))
    {
    }

    TempDir dir;
    pc::Machine machine;
    ErrorReporter reporter{machine.pc().process};
    ColourCaches caches;
    ImageContext context{machine.pc(), reporter, caches};

private:
    static pc::MachineConfig configIn(const TempDir& dir,
                                      std::function<void(pc::MachineConfig&)> adjust)
    {
        pc::MachineConfig config = inDirectory(dir);
        if (adjust)
            adjust(config);
        return config;
    }
};

/// The line buffer of `image` that holds pixels of `bytesPerPixel` bytes:
/// 1 the 8-bit line, 2 the 15-bit line, 3 the 24-bit line.
inline const LineBuffer& lineOf(const Image& image, size_t bytesPerPixel)
{
    return bytesPerPixel == 3   ? image.line24()
           : bytesPerPixel == 2 ? image.line15()
                                : image.line8();
}

/// How many bytes one pixel of `depth` takes in a line buffer.
inline size_t bytesPerPixel(ColorDepth depth)
{
    return depth == Depth8 ? 1 : depth == Depth15 ? 2 : 3;
}

/// The `count` pixels of a line buffer as raw bytes.
inline std::string lineBytes(const LineBuffer& line, size_t bytesPerPixel)
{
    return std::string(reinterpret_cast<const char*>(line.pixels.get()),
                       line.count * bytesPerPixel);
}

} // namespace testing_support
