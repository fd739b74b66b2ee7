// tests/fuzz/ViewFuzz.cpp
// Views arbitrary bytes as a picture file, in a HiColor and in a 256-colour
// mode with a monochrome report: nothing may crash, hang or touch memory out
// of bounds. (The program's target takes screens through the host's writers.)
#include "image/Format.h"
#include "tests/fuzz/FuzzTarget.h"

int fuzz_targets::view(const uint8_t* data, size_t size)
{
    if (fuzz_support::hugeCutTarga(data, size))
        return 0;
    pc::MemoryFileSystem files;
    files.addFile("FUZZ.ORX", std::string(reinterpret_cast<const char*>(data), size));
    for (const char* mode : {"/MODE:0", "/MODE:9"})
        (void)fuzz_support::runProgram(files, {"FUZZ.ORX", mode, "/MONO", "/PAUSE:-", "/SOUND:-"});
    return 0;
}

QUARVIX_FUZZ_TARGET(fuzz_targets::view)
