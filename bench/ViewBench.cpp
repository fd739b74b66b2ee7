// bench/ViewBench.cpp
// Pictures per second when viewing an 800 x 600 Targa headless, in the
// HiColor mode 4 and in the 256-colour mode D, against the time it takes
// only to read the file.
#include "driver/Program.h"
#include "pc/Machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// An 800 x 600 Targa of smooth gradients, as a photograph gives runs of
/// near colours.
std::string gradientTarga(uint16_t width, uint16_t height)
{
    // The 18-byte Targa header starts as zeros, and only the fields that differ are set: type 2
    // (uncompressed true colour), the two sizes low byte first, and 24 bits per pixel. The 20h in
    // the last byte says that the top line comes first, which is why y can simply count upwards
    // below.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = char(width), bytes[13] = char(width >> 8);
    bytes[14] = char(height), bytes[15] = char(height >> 8);
    bytes[16] = 24;
    bytes[17] = 0x20;
    bytes.reserve(bytes.size() + size_t(width) * height * 3);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            // Each channel stays below 255, as x and y stay below the sizes: at y 599 of 600, 255
            // * 599 / 600 gives 254.
            bytes.push_back(char(255 * y / height));                 // blue
            bytes.push_back(char(255 * (x + y) / (width + height))); // green
            bytes.push_back(char(255 * x / width));                  // red
        }
    }
    return bytes;
}

// Returns the mean over all repeats, with the first, possibly slower one counted in. `repeats`
// must be at least 1, which main sees to.
double secondsPer(const std::function<void()>& work, int repeats)
{
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i)
        work();
    return std::chrono::duration<double>(Clock::now() - start).count() / repeats;
}

} // namespace

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quarvix-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path directory = pattern;
    const std::filesystem::path picture = directory / "BENCH.TGA";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the first timed read.
    std::ofstream(picture, std::ios::binary) << gradientTarga(800, 600);

    const double reading = secondsPer(
        [&] {
            std::vector<char> buffer(1 << 16);
            std::FILE* file = std::fopen(picture.c_str(), "rb");
            // A short read ends the loop, be it the end of the file or an error. The 1,440,018
            // bytes take 21 full blocks of 64 KiB and one short one.
            while (file && std::fread(buffer.data(), 1, buffer.size(), file) == buffer.size()) {
            }
            if (file)
                std::fclose(file);
        },
        repeats);
    std::printf("reading the file only: %8.1f per second\n", 1 / reading);

    // Further arguments name the modes to measure ("/MODE:4" ...).
    std::vector<std::string> modes(argv + std::min(argc, 2), argv + argc);
    // With no argument after the repeat count the range above is empty; its std::min keeps the
    // start from passing the end of argv when argc is 1.
    if (modes.empty())
        modes = {"/MODE:4", "/MODE:D"};
    for (const std::string& mode : modes) {
        const std::vector<std::string> arguments{"QUARVIX.EXE", "BENCH.TGA", mode, "/PAUSE:-",
                                                 "/SOUND:-"};
        pc::MachineConfig config;
        config.currentDirectory = directory.string();
        int status = 0;
        const double viewing = secondsPer(
            [&] {
                // The machine is built and destroyed inside the timed work, so each repeat starts
                // from a fresh one and its setup counts towards the figure.
                pc::Machine machine(config);
                // The statuses are joined with OR, so one failed repeat marks the whole mode as
                // failed even when later ones succeed.
                status |= machine.runProgram([&](pc::Pc& pc) { quarvixMain(pc, arguments); });
            },
            repeats);
        // The + 1 skips the slash: "/MODE:4" is printed as MODE:4.
        std::printf("viewing in %-8s       %8.1f pictures per second%s\n", mode.c_str() + 1,
                    1 / viewing, status ? " (the program failed)" : "");
    }
    std::filesystem::remove_all(directory);
    return 0;
}
