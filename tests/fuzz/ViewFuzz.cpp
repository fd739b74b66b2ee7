// tests/fuzz/ViewFuzz.cpp
// Views arbitrary bytes as a picture file, in a HiColor and in a 256-colour
// mode with a monochrome report: nothing may crash, hang or touch memory out
// of bounds.
#include "driver/Program.h"
#include "image/Format.h"
#include "pc/Machine.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& directory()
{
    static const std::filesystem::path path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quarvix-viewfuzz-XXXXXX").string();
        return std::filesystem::path(mkdtemp(pattern.data()) ? pattern : ".");
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // NOTE: a cut Targa is shown in the whole size its header claims, black
    // past the end of the file; a huge one from a few bytes only costs time.
    const Sniffed facts = sniffAll({data, size});
    if (facts.type == TargaType && uint64_t(facts.width) * facts.height > (uint64_t(1) << 22))
        return 0;
    const std::filesystem::path file = directory() / "FUZZ.ORX";
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    for (const char* mode : {"/MODE:0", "/MODE:9"}) {
        const std::vector<std::string> arguments{"QUARVIX.EXE", "FUZZ.ORX", mode,
                                                 "/MONO",       "/PAUSE:-", "/SOUND:-"};
        pc::MachineConfig config;
        config.currentDirectory = directory().string();
        config.monoAdapter = true;
        pc::Machine machine(config);
        (void)machine.runProgram([&](pc::Pc& pc) { quarvixMain(pc, arguments); });
    }
    return 0;
}
