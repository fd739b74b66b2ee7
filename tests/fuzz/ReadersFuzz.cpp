// tests/fuzz/ReadersFuzz.cpp
// Arbitrary bytes as an image file: identified, then read line by line until
// the reader stops, each true-colour line also converted to 15-bit pixels.
#include "image/Image.h"
#include "pc/Machine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

/// A directory of its own for the one file each input becomes.
const std::string& workDirectory()
{
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quarvix-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        });
        return true;
    }();
    (void)removedAtExit;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = workDirectory() + "/INPUT.BIN";
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    } else {
        std::abort();
    }

    static pc::Machine machine([] {
        pc::MachineConfig config;
        config.currentDirectory = workDirectory();
        return config;
    }());
    machine.runProgram([](pc::Pc& pc) {
        ErrorReporter reporter(pc.process);
        ColourCaches caches;
        ImageContext context{pc, reporter, caches};
        Image image(context);
        image.setFileName("INPUT.BIN");
        if (!image.open(OpenForReading))
            return;
        image.identify();

        // NOTE: 15-bit output; nearest-colour searches would make each input
        // far slower without reaching other code of the readers.
        Image converted(context);
        converted.prepareForWriting(image.height(), image.width(), Depth15, 1, NativeType);
        // Every line consumes input or moves towards the last line, so this ends.
        while (image.readLine()) {
            if (image.depth() == Depth24)
                converted.convertLine24(image.line24());
        }
    });
    return 0;
}
