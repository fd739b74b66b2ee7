// tests/fuzz/ProgramFuzz.cpp
// The program's jobs with fuzzer-controlled bytes on a drive in memory. The
// first byte picks what the rest becomes:
//   0  a picture converted to ORX (compression and colours from the next
//      byte), and the ORX file written viewed again;
//   1  a /PALF palette file of fuzzer length, then a picture, viewed in a
//      256-colour mode and converted to 256 colours;
//   2  a DESCRIPT.ION file and a DESCRIBE command line, then /4DOS over it;
//   3  command-line words (NUL-separated) over a small folder of pictures.
// Every screen also goes through the host's writers.
#include "pc/CommandShell.h"
#include "tests/fuzz/FuzzTarget.h"

#include <string>
#include <vector>

namespace {

using fuzz_support::FuzzInput;
using fuzz_support::runProgram;
using fuzz_support::WriterHost;

/// A drive this small bounds what a conversion of a huge declared picture writes.
constexpr size_t DriveBytes = 4 << 20;

/// A 2 x 2 uncompressed 24-bit Targa picture, top line first.
std::string smallTarga()
{
    std::string file(18, '\0');
    file[2] = 2;   // uncompressed true colour
    file[12] = 2;  // width
    file[14] = 2;  // height
    file[16] = 24; // bits per pixel
    file[17] = 0x20;
    file += std::string("\x00\x00\xff\x00\xff\x00\xff\x00\x00\xff\xff\xff", 12);
    return file;
}

void convert(FuzzInput& bytes)
{
    const uint8_t flags = bytes.byte();
    const std::string picture = bytes.rest();
    if (fuzz_support::hugeCutTarga(reinterpret_cast<const uint8_t*>(picture.data()),
                                   picture.size()))
        return;
    pc::MemoryFileSystem files;
    files.setCapacity(DriveBytes);
    files.addFile("FUZZ.TGA", picture);
    WriterHost host;
    (void)runProgram(files,
                     {"FUZZ.TGA", "/CONV", flags & 1 ? "/COMP:RLE" : "/COMP:NONE",
                      flags & 2 ? "/COLORS:256" : "/COLORS:32768",
                      "/PALN:" + std::to_string((flags >> 2) & 3)},
                     true, &host);
    if (files.contents("FUZZ.ORX"))
        (void)runProgram(files, {"FUZZ.ORX", flags & 16 ? "/MODE:9" : "/MODE:0", "/PAUSE:-"}, true,
                         &host);
}

void palette(FuzzInput& bytes)
{
    const size_t length = size_t(bytes.byte()) * 4;
    pc::MemoryFileSystem files;
    files.setCapacity(DriveBytes);
    files.addFile("PAL.PAL", bytes.take(length));
    std::string picture = bytes.rest();
    if (fuzz_support::hugeCutTarga(reinterpret_cast<const uint8_t*>(picture.data()),
                                   picture.size()))
        return;
    files.addFile("FUZZ.TGA", picture.empty() ? smallTarga() : std::move(picture));
    WriterHost host;
    (void)runProgram(files, {"FUZZ.TGA", "/MODE:9", "/PALF:PAL.PAL", "/PAUSE:-"}, true, &host);
    (void)runProgram(files, {"FUZZ.TGA", "/CONV", "/COLORS:256", "/PALF:pal.pal"});
}

void describe(FuzzInput& bytes)
{
    pc::MemoryFileSystem files;
    files.setCapacity(DriveBytes);
    files.addFile("DESCRIPT.ION", bytes.until('\0'));
    for (const char* name : {"A.TGA", "b.tga", "B.TGA", "Long Name.tga"})
        files.addFile(name, smallTarga());
    pc::CommandShell shell(files, "");
    (void)shell.run(bytes.rest());
    (void)shell.finish();
    (void)runProgram(files, {"*.TGA", "/4DOS"});
}

void options(FuzzInput& bytes)
{
    pc::MemoryFileSystem files;
    files.setCapacity(DriveBytes);
    for (const char* name : {"A.TGA", "case.tga", "CASE.TGA", "Pics/Sky.tga", "Pics/deep/x.tga"})
        files.addFile(name, smallTarga());
    files.addFile("DESCRIPT.ION", "A.TGA A small picture\r\n\"case.tga\" lower case\r\n");
    std::vector<std::string> words;
    while (!bytes.empty() && words.size() < 8)
        words.push_back(bytes.until('\0'));
    WriterHost host;
    (void)runProgram(files, words, (words.size() & 1) != 0, &host);
}

} // namespace

int fuzz_targets::program(const uint8_t* data, size_t size)
{
    FuzzInput bytes(data, size);
    switch (bytes.byte() & 3) {
    case 0:
        convert(bytes);
        break;
    case 1:
        palette(bytes);
        break;
    case 2:
        describe(bytes);
        break;
    default:
        options(bytes);
        break;
    }
    return 0;
}

QUARVIX_FUZZ_TARGET(fuzz_targets::program)
