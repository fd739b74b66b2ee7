// tests/fuzz/IdentifyFuzz.cpp
// Arbitrary file bytes through naming, opening and identification.
#include "image/Image.h"
#include "tests/fuzz/FuzzTarget.h"
#include "text/ErrorReporter.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

/// One machine over a drive in memory for the whole process: each input
/// replaces the one file.
struct Rig {
    Rig()
    {
        config.files = &files;
        machine = std::make_unique<pc::Machine>(config);
        reporter = std::make_unique<ErrorReporter>(machine->pc().process);
    }
    pc::MemoryFileSystem files;
    pc::MachineConfig config;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<ErrorReporter> reporter;
    ColourCaches caches;
};

} // namespace

int fuzz_targets::identify(const uint8_t* data, size_t size)
{
    static Rig rig;
    rig.files.addFile("INPUT.DAT", std::string(reinterpret_cast<const char*>(data), size));
    ImageContext context{rig.machine->pc(), *rig.reporter, rig.caches};
    Image image(context);
    (void)image.setFileName("input.dat");
    if (image.open(OpenMode::Reading)) {
        const ImageType type = image.identify();
        if (type > NativeAnimationType || image.shortName().size() > 6 ||
            image.description().size() > 39)
            std::abort();
        // The buffers identification allocates hold whole lines.
        if (image.line24().pixels && image.line24().count)
            image.line24().pixels[size_t(image.line24().count) * 3 - 1] = 0;
        if (image.line15().pixels && image.line15().count)
            image.line15().pixels[size_t(image.line15().count) * 2 - 1] = 0;
    }
    image.close();
    return 0;
}

QUARVIX_FUZZ_TARGET(fuzz_targets::identify)
