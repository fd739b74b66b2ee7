// tests/fuzz/VolumesFuzz.cpp
// The drive over the host's file system, in a folder of its own, and over a
// volume in memory, driven by the same operations: every answer of the one
// must be the answer of the other, and at the end both hold the same tree.
#include "pc/HostFileSystem.h"
#include "pc/MemoryFileSystem.h"
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/// Components of the paths the operations name: case twins, a UTF-8 name
/// and its DOS spelling, hidden names, folders.
constexpr std::array Names = {"A.TGA",   "a.tga",        "B.ORX", "Caf\xc3\xa9.tga", "CAF\x82.TGA",
                              "NEW.ORX", "DESCRIPT.ION", ".HID",  "pipe.tga",        "x.tga",
                              "SUB",     "sub",          "Deep",  "LINK.TGA"};
// The last entry is planted on neither side, so paths through it ask both drives about a folder
// that is missing unless a step has made one.
constexpr std::array Folders = {"SUB", "sub", "Deep", "SUB\\Deep", "nowhere"};
constexpr std::array Patterns = {"*.*", "*", "*.TGA", "A.TGA", "?.ORX", "*.", "c*"};
// No two entries have the same length (0, 1, 2, 5 and 16 bytes), so a size in a listing or a
// status already tells which write a file holds.
constexpr std::array Contents = {"", "1", "22", "three", "a longer content"};
/// Modes that leave the owner writing: the superuser writes whatever the
/// mode, which a volume of one user does not model.
constexpr std::array Modes = {0644u, 0600u, 0666u, 0640u, 0700u};

/// The tree both start from, names as stored.
void plantHost(const std::string& root)
{
    // Binary mode keeps the bytes as given, and the stream is a temporary, so the file is flushed
    // and closed when the statement ends.
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(root + "/" + name, std::ios::binary) << bytes;
    };
    // Folders come first, because an output stream creates a file but not the folders above it.
    fs::create_directories(root + "/SUB/Deep");
    fs::create_directories(root + "/sub");
    write("A.TGA", "aa");
    // The case twins hold different bytes, so a read shows which of the two a path was resolved
    // to.
    write("a.tga", "AAA");
    write("B.ORX", "b");
    write("Caf\xc3\xa9.tga", "e");
    write("DESCRIPT.ION", "A.TGA one\r\n");
    write("SUB/x.tga", "x");
    write("SUB/Deep/y.orx", "y");
    ::link((root + "/A.TGA").c_str(), (root + "/SUB/LINK.TGA").c_str());
    ::mkfifo((root + "/pipe.tga").c_str(), 0644);
}

// Must plant the same names and bytes as plantHost, with the link and the device standing for its
// hard link and fifo. A change to one needs the same change in the other, or the seeds themselves
// are reported as a difference.
void plantMemory(pc::MemoryFileSystem& memory)
{
    memory.addDirectory("SUB/Deep");
    memory.addDirectory("sub");
    memory.addFile("A.TGA", "aa");
    memory.addFile("a.tga", "AAA");
    memory.addFile("B.ORX", "b");
    memory.addFile("Caf\xc3\xa9.tga", "e");
    memory.addFile("DESCRIPT.ION", "A.TGA one\r\n");
    memory.addFile("SUB/x.tga", "x");
    memory.addFile("SUB/Deep/y.orx", "y");
    memory.addLink("A.TGA", "SUB/LINK.TGA");
    memory.addDevice("pipe.tga");
}

template <size_t N>
const char* pick(fuzz_support::FuzzInput& input, const std::array<const char*, N>& from)
{
    // The remainder turns any byte into a valid index: byte 7 over the five Folders gives 7 % 5 =
    // 2, "Deep".
    return from[input.byte() % N];
}

/// A DOS path of up to three components; ".." only below a folder named on
/// the way, so that the host's side never leaves its folder.
std::string pathFrom(fuzz_support::FuzzInput& input)
{
    // One byte sets the start of the path: bit 0 adds the drive, bit 1 the leading backslash, and
    // the bits above give zero to two folders. For example, 0x0B gives "C:\" and (0x0B >> 2) % 3 =
    // 2 folders.
    const uint8_t shape = input.byte();
    std::string path = (shape & 1) ? "C:" : "";
    if (shape & 2)
        path += "\\";
    int depth = 0;
    const int folders = (shape >> 2) % 3;
    for (int i = 0; i < folders; ++i) {
        const uint8_t choice = input.byte() % 8;
        // With no folder named yet, a choice of 0 falls through to the last branch and names one,
        // so a path cannot begin by climbing out of the root.
        if (choice == 0 && depth > 0) {
            path += "..\\";
            --depth;
        } else if (choice == 1) {
            path += ".\\";
        } else {
            path += std::string(pick(input, Folders)) + "\\";
            depth += 1 + (choice & 1);
        }
    }
    return path + pick(input, Names);
}

// The result is empty, "C:" or a folder with its trailing backslash, so a search pattern can be
// appended to it directly. Shapes 2 and 3 both name a folder.
std::string directoryFrom(fuzz_support::FuzzInput& input)
{
    const uint8_t shape = input.byte() % 4;
    return shape == 0 ? "" : shape == 1 ? "C:" : std::string(pick(input, Folders)) + "\\";
}

/// What a handle reads, whole; "(none)" without a handle.
std::string readAll(pc::DosFileHandle file)
{
    // A text of its own keeps a file that could not be opened apart from an empty one, which gives
    // an empty string.
    if (!file)
        return "(none)";
    std::string bytes;
    char block[256];
    for (size_t got; (got = file->read(block, sizeof block)) > 0;)
        bytes.append(block, got);
    return bytes;
}

// True only if the file was opened, written and closed. The tests stop at the first failure, so a
// null handle is never used, and a failing close counts as a failure too.
bool fill(pc::DosFileHandle file, const std::string& bytes)
{
    return file && file->write(bytes.data(), bytes.size()) && file->close();
}

std::string describe(bool found, const pc::FileStatus& status)
{
    if (!found)
        return "none";
    std::ostringstream text;
    text << "attributes " << int(status.attributes) << " regular " << status.regular;
    // The size is written before the stream is switched to octal, so it stays decimal while the
    // mode reads as usual: 0644 appears as 644.
    if (status.regular)
        text << " size " << status.size << " mode " << std::oct << status.mode;
    if (status.attributes & pc::AttributeDirectory)
        text << " mode " << std::oct << status.mode;
    return text.str();
}

/// One side of the comparison: a drive and the temporaries it made.
struct Side {
    pc::DosDrive& drive;
    // Names the drive chose for its temporaries, in four slots. Each side keeps its own because
    // the names differ, while a slot number means the same step's file on both.
    std::array<std::string, 4> temporaries{};
};

/// The tree below a host folder, as lines: a temporary file's own name left
/// out, as the two sides choose them differently.
void hostTree(const fs::path& folder, const std::string& prefix, std::vector<std::string>& lines)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(".QVX"))
            name = ".QVX";
        const std::string path = prefix + name;
        // The link test comes first because is_directory follows symbolic links, and the walk must
        // not leave the folder through one. A fifo also ends here and is not opened, as opening it
        // to read would wait for a writer.
        if (entry.is_symlink() || (!entry.is_directory() && !entry.is_regular_file())) {
            lines.push_back(path + " other");
        } else if (entry.is_directory()) {
            lines.push_back(path + "/");
            hostTree(entry.path(), path + "/", lines);
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            lines.push_back(path + " = " + std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
}

// Gives the same line formats as hostTree, since the results are compared as text. The prefix
// serves for lookups as well as for display.
void memoryTree(const pc::MemoryFileSystem& memory, const std::string& prefix,
                std::vector<std::string>& lines)
{
    for (const std::string& stored : memory.list(prefix)) {
        const std::string name = stored.starts_with(".QVX") ? ".QVX" : stored;
        // Lookups and the recursion need the name as stored; the shortened one goes into the lines
        // alone.
        const std::string path = prefix + stored;
        const std::string shown = prefix + name;
        if (const std::string* bytes = memory.contents(path)) {
            lines.push_back(shown + " = " + *bytes);
        } else if (memory.isDirectory(path)) {
            lines.push_back(shown + "/");
            memoryTree(memory, path + "/", lines);
        } else {
            lines.push_back(shown + " other");
        }
    }
}

} // namespace

// Plants the same tree on both sides, runs the operations decoded from the input on each, and
// returns a text for the first answer that differs, or for the final trees. The result is empty
// when nothing differs, and also when no temporary folder could be made.
std::string fuzz_support::volumeDifferences(const uint8_t* data, size_t size)
{
    std::string pattern = (fs::temp_directory_path() / "quarvix-volumes-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the string holds the real folder name afterwards.
    if (!mkdtemp(pattern.data()))
        return {};
    const std::string root = pattern;
    // The mask belongs to the whole process, so the old one is kept to be restored. Fixing it
    // makes the host's modes independent of the caller: a file created with 0666 gets 0644.
    const mode_t mask = ::umask(022);
    plantHost(root);
    std::string difference;
    {
        // Both drives live in this inner block, so they are destroyed before the mask is restored
        // and the folder removed.
        pc::HostFileSystem host(root, root);
        pc::MemoryFileSystem memory;
        plantMemory(memory);
        Side sides[2] = {{host}, {memory}};
        FuzzInput input(data, size);
        // Keeps the first difference alone: once the sides have parted, later answers may differ
        // merely as a consequence.
        const auto differ = [&](unsigned step, const std::string& what, const std::string& onHost,
                                const std::string& inMemory) {
            if (difference.empty() && onHost != inMemory)
                difference = "step " + std::to_string(step) + ", " + what + ": host " + onHost +
                             ", memory " + inMemory;
        };
        // Stops at the end of the input, at the first difference, or after 64 steps, which bounds
        // the time one input can take.
        for (unsigned step = 0; !input.empty() && difference.empty() && step < 64; ++step) {
            const uint8_t operation = input.byte() % 13;
            // All operands are drawn before the loop over the sides, whether the operation uses
            // them or not. Drawn inside it, they would take different bytes for the host and for
            // memory.
            const std::string first = pathFrom(input);
            const std::string second = pathFrom(input);
            const std::string directory = directoryFrom(input);
            const char* content = pick(input, Contents);
            const uint32_t mode = Modes[input.byte() % Modes.size()];
            // Picks the temporary to work on, and also serves as the pattern's index in a search
            // and as the choice between remove and rename in the last operation.
            const size_t slot = input.byte() % 4;
            std::string answers[2];
            for (int s = 0; s < 2; ++s) {
                pc::DosDrive& drive = sides[s].drive;
                std::string& temporary = sides[s].temporaries[slot];
                std::string& answer = answers[s];
                switch (operation) {
                case 0: {
                    uint8_t error = 0;
                    // Names and sizes are joined in the order the search returns them, so a
                    // different order counts as a difference too.
                    for (const pc::FindData& found :
                         drive.search(directory + Patterns[slot % Patterns.size()], 0, &error))
                        answer += found.name + ":" + std::to_string(found.size) + " ";
                    answer += "error " + std::to_string(error);
                    break;
                }
                case 1:
                    answer = readAll(drive.openFile(first, pc::OpenMode::Read));
                    break;
                case 2:
                    answer =
                        std::to_string(fill(drive.openFile(first, pc::OpenMode::Write), content));
                    break;
                case 3:
                    answer = std::to_string(fill(drive.createNew(first, mode), content));
                    break;
                case 4:
                    // Forgets the slot's earlier name, so that it cannot pass for the result of
                    // this call. The new name stays out of the answer, which tells only whether
                    // the file was created and filled.
                    temporary.clear();
                    answer =
                        std::to_string(fill(drive.createTemporary(directory, temporary), content));
                    break;
                case 5:
                    temporary.clear();
                    answer =
                        std::to_string(fill(drive.createReplacement(first, temporary), content));
                    break;
                case 6:
                    // An empty slot answers 0 without calling the drive. The slot is not cleared
                    // afterwards, so a later step may try the same name again.
                    answer = std::to_string(!temporary.empty() && drive.replace(temporary, first));
                    break;
                case 7:
                    answer = std::to_string(drive.rename(first, second));
                    break;
                case 8:
                    answer = std::to_string(drive.remove(first));
                    break;
                case 9: {
                    pc::FileStatus status;
                    const bool found = drive.fileStatus(first, status);
                    answer = describe(found, status);
                    break;
                }
                case 10:
                    answer = std::to_string(drive.setMode(first, mode));
                    break;
                case 11:
                    answer = std::to_string(drive.sameFile(first, second));
                    break;
                default:
                    // Odd slots remove the temporary and even ones rename it to the first path; an
                    // empty slot answers 0 on either side.
                    answer = std::to_string(
                        !temporary.empty() &&
                        (slot % 2 ? drive.remove(temporary) : drive.rename(temporary, first)));
                    break;
                }
            }
            differ(step,
                   "operation " + std::to_string(operation) + " on " + first + " / " + second +
                       " / " + directory,
                   answers[0], answers[1]);
        }
        // The trees are compared only if every step agreed. This catches changes that no answer
        // showed, such as wrong bytes in a file that was never read back.
        if (difference.empty()) {
            std::vector<std::string> onHost, inMemory;
            hostTree(root, "", onHost);
            memoryTree(memory, "", inMemory);
            // A directory iterator gives its entries in no specified order, so both lists are
            // sorted before they are compared.
            std::sort(onHost.begin(), onHost.end());
            std::sort(inMemory.begin(), inMemory.end());
            const auto joined = [](const std::vector<std::string>& lines) {
                std::string text;
                for (const std::string& line : lines)
                    text += line + "\n";
                return text;
            };
            // The step number has no meaning here; the text beside it marks the comparison of the
            // trees.
            differ(0, "the trees at the end", joined(onHost), joined(inMemory));
        }
    }
    ::umask(mask);
    // With an error code the removal reports a failure instead of throwing, so the difference
    // found is still returned.
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return difference;
}

int fuzz_targets::volumes(const uint8_t* data, size_t size)
{
    // The abort is what makes a difference count as a failure for the fuzzer. The text itself is
    // dropped here and is available by calling volumeDifferences with the same bytes.
    if (!fuzz_support::volumeDifferences(data, size).empty())
        std::abort();
    return 0;
}

QUARVIX_FUZZ_TARGET(fuzz_targets::volumes)
