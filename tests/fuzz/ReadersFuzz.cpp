// tests/fuzz/ReadersFuzz.cpp
// Arbitrary bytes as an image file: identified, then read line by line until
// the reader stops, each true-colour line also converted to 15-bit pixels.
#include "image/Image.h"
#include "tests/fuzz/FuzzTarget.h"
#include "text/ErrorReporter.h"

#include <string>

int fuzz_targets::readers(const uint8_t* data, size_t size)
{
    static pc::MemoryFileSystem files;
    static pc::Machine machine([] {
        pc::MachineConfig config;
        config.files = &files;
        return config;
    }());
    files.addFile("INPUT.BIN", std::string(reinterpret_cast<const char*>(data), size));
    machine.runProgram([](pc::Pc& pc) {
        ErrorReporter reporter(pc.process);
        ColourCaches caches;
        ImageContext context{pc, reporter, caches};
        Image image(context);
        (void)image.setFileName("INPUT.BIN");
        if (!image.open(OpenMode::Reading))
            return;
        image.identify();
        // NOTE: 15-bit output; nearest-colour searches would make each input
        // far slower without reaching other code of the readers.
        Image converted(context);
        converted.prepareForWriting(image.height(), image.width(), Depth15, 1, NativeType);
        // Every line consumes input or moves towards the last line, so this
        // ends. NOTE: a cut Targa stored bottom line first that holds a whole
        // line delivers all the lines its header claims, black above the
        // lines it holds, so the pixels are bounded here: a few bytes could
        // otherwise ask for 65535 lines.
        constexpr uint64_t PixelBudget = uint64_t(1) << 24;
        uint64_t pixels = 0;
        while (pixels < PixelBudget && image.readLine()) {
            pixels += image.width() + 1u;
            if (image.depth() == Depth24)
                converted.convertLine24(image.line24());
        }
    });
    return 0;
}

QUARVIX_FUZZ_TARGET(fuzz_targets::readers)
