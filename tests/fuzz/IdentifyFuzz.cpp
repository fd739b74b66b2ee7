// tests/fuzz/IdentifyFuzz.cpp
// Arbitrary file bytes through naming, opening and identification.
#include "image/Image.h"
#include "pc/Machine.h"
#include "text/ErrorReporter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

/// One machine and one file for the whole process: each input rewrites it.
struct Rig {
    Rig()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quarvix-identify-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        if (!made)
            std::abort();
        directory = made;
        config.currentDirectory = directory;
        machine = std::make_unique<pc::Machine>(config);
        reporter = std::make_unique<ErrorReporter>(machine->pc().process);
    }
    ~Rig()
    {
        std::remove((directory + "/INPUT.DAT").c_str());
        rmdir(directory.c_str());
    }

    std::string directory;
    pc::MachineConfig config;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<ErrorReporter> reporter;
    ColourCaches caches;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig rig;
    std::FILE* file = std::fopen((rig.directory + "/INPUT.DAT").c_str(), "wb");
    if (!file)
        return 0;
    if (size != 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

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
