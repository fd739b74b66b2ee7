// bench/ConvertBench.cpp
// How fast /CONV turns 800 x 600 Targa pictures into ORX files: a batch of
// generated pictures converted headless, once per output form, with files per
// second and megabytes of source pixels per second.
//
//   ConvertBench [files per batch, default 20]
#include "driver/Program.h"
#include "pc/Machine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint16_t Width = 800;
constexpr uint16_t Height = 600;

/// A picture with what photographs and renderings have: smooth gradients,
/// flat areas and some noise. Bottom line first, as most writers store it.
std::vector<uint8_t> targa(unsigned seed)
{
    // These 12 bytes and the 6 after them make the 18-byte Targa header. Type 2 is uncompressed
    // true colour; sizes are stored low byte first, so 800 (320h) becomes 20h, 03h. The closing 24
    // and 0 give the bits per pixel and the bottom-up line order.
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), {uint8_t(Width), uint8_t(Width >> 8), uint8_t(Height),
                               uint8_t(Height >> 8), 24, 0});
    bytes.reserve(bytes.size() + size_t(Width) * Height * 3);
    // Each seed gives its file another noise sequence. The arithmetic is unsigned so that overflow
    // wraps and is well defined.
    unsigned noise = seed * 2654435761u + 1;
    for (int fileRow = 0; fileRow < Height; ++fileRow) {
        // The first line in the file is the lowest of the picture: fileRow 0 is y 599.
        const int y = Height - 1 - fileRow;
        for (int x = 0; x < Width; ++x) {
            // The generator steps on for every pixel, also where the noise is not used. The
            // textured part takes its top 8 bits, as the low bits of such a generator repeat after
            // short periods.
            noise = noise * 1103515245u + 12345u;
            uint8_t red, green, blue;
            // For y 0 to 199 red runs from 40 to 139 and green from 90 to 156, so neither leaves
            // the byte range.
            if (y < Height / 3) { // sky: a vertical gradient
                red = uint8_t(40 + y / 2);
                green = uint8_t(90 + y / 3);
                blue = 230;
            } else if ((x / 100 + y / 100) % 2 == 0) { // flat tiles
                red = uint8_t(200 + seed % 8);
                green = 180;
                blue = 120;
            } else { // a textured surface
                red = uint8_t((x + seed) & 0xFF);
                green = uint8_t((y * 2) & 0xFF);
                blue = uint8_t(noise >> 24);
            }
            // Targa stores a pixel as blue, green, red.
            bytes.insert(bytes.end(), {blue, green, red});
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    // An argument that is no number reads as 0 and is raised to 1, so the rates below are never
    // worked out for an empty batch.
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quarvix-bench-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a string it may change.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = pattern;
    for (int i = 0; i < files; ++i) {
        const std::vector<uint8_t> bytes = targa(unsigned(i));
        char name[24];
        std::snprintf(name, sizeof name, "PIC%03d.TGA", i);
        std::FILE* out = std::fopen((dir / name).c_str(), "wb");
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
            std::perror(name);
            return 1;
        }
        std::fclose(out);
    }

    const struct {
        const char* name;
        std::vector<std::string> options;
    } forms[] = {
        {"15-bit RLE", {}},
        {"15-bit raw", {"/COMP:NONE"}},
        {"256 colours, palette 0", {"/COLORS:256", "/PALN:0"}},
    };
    // Megabytes here are millions of bytes: a picture is 800 x 600 x 3 = 1.44 MB, and the default
    // batch of 20 is 28.8 MB.
    const double sourceMegabytes = double(Width) * Height * 3 * files / 1e6;
    std::printf("%d files of %ux%u, %.1f MB of source pixels per batch\n", files, Width, Height,
                sourceMegabytes);
    int status = 0;
    for (const auto& form : forms) {
        // The first argument stands where argv[0] would, as quarvixMain gets the whole list.
        std::vector<std::string> arguments = {"QUARVIX.EXE", "/CONV", "*.TGA", "/PAUSE:-"};
        arguments.insert(arguments.end(), form.options.begin(), form.options.end());
        pc::MachineConfig config;
        config.currentDirectory = dir.string();
        pc::Machine machine(config);
        // The clock starts once the machine is built, so the figure covers the program's run and
        // not the setup.
        const auto start = std::chrono::steady_clock::now();
        const int result = machine.runProgram([&](pc::Pc& pc) { quarvixMain(pc, arguments); });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A failed form gets no rates, but the other forms are still measured; the exit status
        // keeps the failure.
        if (result != 0) {
            std::printf("%-24s failed with status %d\n", form.name, result);
            status = 1;
            continue;
        }
        std::printf("%-24s %8.1f files/s %8.1f MB/s  (%.3f s, %.2f ms a file)\n", form.name,
                    files / seconds, sourceMegabytes / seconds, seconds, seconds * 1000 / files);
    }
    // This overload reports through the error code rather than throwing, so a failed clean-up does
    // not change the result.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return status;
}
