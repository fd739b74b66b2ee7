// driver/ConvertJobTest.cpp
// /CONV end to end: the outputs of every option combination read back with the
// program's own reader, the box and the summary, skipped entries, a key that
// ends one file, and the failures that end the run.
#include "image/Image.h"
#include "pc/Machine.h"
#include "tests/support/ImageFixture.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/ScreenRows.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::bytesPerPixel;
using testing_support::lineBytes;
using testing_support::lineOf;
using testing_support::readFile;
using testing_support::runQuarvix;
using testing_support::TempDir;

// Reference data for the whole suite. The tests copy what they need from here into a temporary
// directory and run the conversion there, because outputs land beside their sources. Expected
// bytes are read straight from this folder, so a run that damaged its own copies could not hide
// that.
const fs::path samplesDir = fs::path(QUARVIX_SOURCE_DIR) / "samples";

/// Every entry of a directory with its bytes (a subdirectory as "<dir>").
std::map<std::string, std::string> snapshot(const fs::path& dir)
{
    // The map orders entries by name, so two snapshots compare equal whatever order the directory
    // is listed in. An added, removed or altered file makes them differ, but a change inside a
    // subdirectory does not, since its contents are not read.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] =
            entry.is_directory() ? "<dir>" : readFile(entry.path());
    return files;
}

class ConvertJob : public testing_support::ImageFixture {
protected:
    // An empty list copies the whole samples folder. The copy throws when the target already
    // exists, so a name may be copied only once per test, and before a conversion writes a file of
    // that name.
    void copySamples(std::initializer_list<const char*> names = {})
    {
        if (names.size() == 0) {
            for (const auto& entry : fs::directory_iterator(samplesDir))
                fs::copy_file(entry.path(), fs::path(dir.path()) / entry.path().filename());
            return;
        }
        for (const char* name : names)
            fs::copy_file(samplesDir / name, fs::path(dir.path()) / name);
    }

    /// True when some row of the colour screen holds `text`.
    bool screenHas(const std::string& text) const
    {
        return testing_support::screenShows(machine, text);
    }

    /// The lines of a picture as the program's reader delivers them, in the
    /// picture's own form.
    std::vector<std::string> readLines(const std::string& name, ColorDepth* depth = nullptr)
    {
        // Uses the fixture's context, so it finds only files of the fixture's machine; a test that
        // builds its own machine has to read through a context of its own. The depth is asked for
        // after identify(), because the pixel size used to cut each line depends on it.
        Image image(context);
        (void)image.setFileName(name);
        // EXPECT rather than ASSERT, since the fatal form returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(image.open(OpenMode::Reading)) << name;
        image.identify();
        if (depth)
            *depth = image.depth();
        std::vector<std::string> lines;
        const size_t bytes = bytesPerPixel(image.depth());
        // Reading goes on until the reader has no more lines, so the size of the result is the
        // number of lines really stored. The test of an interrupted conversion depends on this.
        while (image.readLine())
            lines.push_back(lineBytes(lineOf(image, bytes), bytes));
        return lines;
    }
};

/// A 24-bit line reduced to 15-bit pixels: each channel divided by 8.
std::string reduce15(const std::string& line24)
{
    // The first byte of a triple lands in bits 5 to 9, the second in bits 10 to 14 and the third
    // in bits 0 to 4, and the word is stored low byte first. For example FF 80 08 gives 31, 16 and
    // 1, so the word is 0x43E1 and the output E1 43. An incomplete triple at the end is dropped.
    std::string out;
    for (size_t i = 0; i + 2 < line24.size(); i += 3) {
        const unsigned green = uint8_t(line24[i]) >> 3;
        const unsigned red = uint8_t(line24[i + 1]) >> 3;
        const unsigned blue = uint8_t(line24[i + 2]) >> 3;
        const unsigned word = red << 10 | green << 5 | blue;
        out += {char(word & 0xFF), char(word >> 8)};
    }
    return out;
}

/// How far a palette entry lies from a true colour, in the matcher's 6-bit
/// units: the sum of the three channel differences.
unsigned distance(const uint8_t* entry, const uint8_t* pixel)
{
    // Palette entries are already in 6-bit units, so only the pixel's bytes are shifted. Entry
    // (63, 0, 10) against pixel (255, 8, 40) compares with (63, 2, 10) and gives 0 + 2 + 0 = 2.
    // Both must list their channels in the same order.
    unsigned sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += unsigned(std::abs(int(entry[i]) - int(pixel[i] >> 2)));
    return sum;
}

/// The smallest distance from a colour to any entry of a palette, remembered
/// per 6-bit colour.
struct NearestDistance {
    // The palette is not part of the key, so one object may serve one palette only; the test makes
    // a new one for every option combination.
    std::map<unsigned, unsigned> known;
    unsigned of(const Image& palette, const uint8_t* pixel)
    {
        // Packs the three 6-bit channels into 18 bits: pixel (255, 8, 40) becomes 63, 2 and 10,
        // key 258186. Pixels that differ only in the two low bits of a channel share a key, which
        // is right because distance() drops those bits too.
        const unsigned key =
            unsigned(pixel[0] >> 2) << 12 | unsigned(pixel[1] >> 2) << 6 | unsigned(pixel[2] >> 2);
        if (auto found = known.find(key); found != known.end())
            return found->second;
        // Starts at the largest unsigned value, so the first entry always replaces it. With an
        // empty palette that value would be the result.
        unsigned best = ~0u;
        for (uint32_t i = 0; i < palette.paletteCount(); ++i)
            best = std::min(best, distance(palette.palette() + 3 * i, pixel));
        return known[key] = best;
    }
};

// The samples that "*.*" converts; the other files in the folder must come through untouched. A
// new convertible sample has to be added here, and the literal count of 5 in the summary check
// changed with it.
const char* const Sources[] = {"GRANITE.TGA", "ROSE.TGA", "SPHERES.PVR", "SUNSET.TGA",
                               "WIZARD.VIV"};

TEST_F(ConvertJob, EveryOptionCombinationGivesOutputsThatReadBackAsTheirSources)
{
    // A palette of -1 means that no palette is involved. The 256-colour case without /PALN expects
    // palette 0, and the cases without /COMP expect compression byte 1.
    const struct {
        std::vector<std::string> options;
        ColorDepth depth;
        uint8_t compression;
        int palette;
    } cases[] = {
        {{}, Depth15, 1, -1},
        {{"/COLORS:256"}, Depth8, 1, 0},
        {{"/COMP:NONE"}, Depth15, 0, -1},
        {{"/COLORS:256", "/PALN:1"}, Depth8, 1, 1},
        {{"/COLORS:256", "/COMP:NONE", "/PALN:2"}, Depth8, 0, 2},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const auto& option : c.options)
            name += option + " ";
        SCOPED_TRACE("options: " + name);
        // Every combination gets a fresh directory and machine, so the outputs of the previous one
        // are neither found as existing destinations nor counted as new files, and its summary is
        // not on the screen.
        TempDir run;
        pc::MachineConfig settings = testing_support::inDirectory(run);
        pc::Machine m(settings);
        for (const auto& entry : fs::directory_iterator(samplesDir))
            fs::copy_file(entry.path(), fs::path(run.path()) / entry.path().filename());
        const auto before = snapshot(run.path());

        std::vector<std::string> arguments = {"/CONV", "*.*"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(runQuarvix(m, arguments), 0);

        // Only the five new ORX files appear; every file there was stays as it was.
        const auto after = snapshot(run.path());
        EXPECT_EQ(after.size(), before.size() + std::size(Sources));
        for (const auto& [file, bytes] : before)
            EXPECT_EQ(after.at(file), bytes) << file;

        // The reader is tied to this case's machine; the fixture's context belongs to another
        // machine, whose directory does not hold these files.
        ErrorReporter r(m.pc().process);
        ColourCaches cc;
        ImageContext ctx{m.pc(), r, cc};
        Image palette(ctx);
        // Builds the palette by number, independently of the output file, so that both the indices
        // and the palette stored in the file can be judged against it.
        if (c.palette >= 0)
            palette.createPalette(uint8_t(c.palette));
        NearestDistance nearest;
        uint32_t sourceSize = 0;
        uint32_t convertedSize = 0;
        for (const char* source : Sources) {
            SCOPED_TRACE(source);
            const std::string output = fs::path(source).stem().string() + ".ORX";
            const std::string bytes = after.at(output);
            sourceSize += uint32_t(after.at(source).size());
            convertedSize += uint32_t(bytes.size());
            // Guards the fixed offsets used below: the compression byte is at 6, and a 256-colour
            // file has its palette at 13, directly after the header.
            ASSERT_GE(bytes.size(), 13u);
            EXPECT_EQ(uint8_t(bytes[6]), c.compression);

            // Read through the program's reader on this machine.
            Image in(ctx), from(ctx);
            std::vector<std::string> outLines, sourceLines;
            for (auto [image, file, lines] :
                 {std::tuple{&in, output, &outLines},
                  std::tuple{&from, std::string(source), &sourceLines}}) {
                (void)image->setFileName(file);
                ASSERT_TRUE(image->open(OpenMode::Reading));
                image->identify();
                // Every source is taken as three bytes a pixel, while the output has one byte at
                // Depth8 and two otherwise. A sample whose reader delivers another depth would not
                // fit this list.
                const size_t size = image == &from ? 3 : image->depth() == Depth8 ? 1 : 2;
                while (image->readLine())
                    lines->push_back(lineBytes(lineOf(*image, size), size));
            }
            EXPECT_EQ(in.depth(), c.depth);
            EXPECT_EQ(in.width(), from.width());
            EXPECT_EQ(in.height(), from.height());
            ASSERT_EQ(outLines.size(), sourceLines.size());
            for (size_t y = 0; y < outLines.size(); ++y) {
                // The 15-bit reduction has a single right answer, so whole lines are compared
                // exactly. The palette match does not, so there the distance is compared instead
                // of the index.
                if (c.depth == Depth15) {
                    ASSERT_EQ(outLines[y], reduce15(sourceLines[y])) << "line " << y;
                    continue;
                }
                // Each index is one of the palette's nearest colours (equally
                // near ones may be taken in any order).
                for (size_t i = 0; i < outLines[y].size(); ++i) {
                    const uint8_t* pixel =
                        reinterpret_cast<const uint8_t*>(sourceLines[y].data()) + 3 * i;
                    const uint8_t index = uint8_t(outLines[y][i]);
                    ASSERT_LT(index, palette.paletteCount());
                    ASSERT_EQ(distance(palette.palette() + 3 * index, pixel),
                              nearest.of(palette, pixel))
                        << "line " << y << " pixel " << i;
                }
            }
            // The stored palette is 256 entries of three bytes, 768 in all, in the same 6-bit
            // values the matcher works with.
            if (c.depth == Depth8) {
                EXPECT_EQ(bytes.substr(13, 768),
                          std::string(reinterpret_cast<const char*>(palette.palette()), 768));
            }
        }

        // The summary of the run.
        auto shows = [&m](const std::string& text) {
            return testing_support::screenShows(m, text);
        };
        EXPECT_TRUE(shows("Number of Files: 5"));
        EXPECT_TRUE(shows("Original Size  : " + std::to_string(sourceSize)));
        EXPECT_TRUE(shows("Converted Size : " + std::to_string(convertedSize)));
        // The ratio is the converted size as a percentage of the original, so a smaller number
        // means a smaller output: 50000 bytes from 200000 shows as 25.0%.
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "Compression    : %2.1f%%!",
                      double(convertedSize) / double(sourceSize) * 100.0);
        EXPECT_TRUE(shows(ratio));
    }
}

// The samples made from other samples hold exactly what the conversion writes.
TEST_F(ConvertJob, OutputsAreByteForByteTheReferenceFiles)
{
    // The references carry other names than the outputs and are not copied in, so no run finds one
    // in its directory. SUNSET.TGA has no options while WIZARD.VIV names /COMP:RLE, and
    // SPHERES.PVR names /COLORS:32768 where ROSE.TGA does not, so the defaults and their
    // spelled-out forms are both covered.
    copySamples({"SUNSET.TGA", "ROSE.TGA", "WIZARD.VIV", "SPHERES.PVR"});
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "SUNSET.TGA"}), 0);
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "WIZARD.VIV", "/COMP:RLE"}), 0);
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "ROSE.TGA", "/COMP:NONE"}), 0);
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "SPHERES.PVR", "/COMP:NONE", "/COLORS:32768"}), 0);
    const std::pair<const char*, const char*> pairs[] = {{"SUNSET.ORX", "SUNRLE.ORX"},
                                                         {"WIZARD.ORX", "WIZRLE.ORX"},
                                                         {"ROSE.ORX", "ROSERAW.ORX"},
                                                         {"SPHERES.ORX", "SPHRAW.ORX"}};
    // Compared inside EXPECT_TRUE, so a mismatch reports the file's name instead of printing two
    // whole binary files.
    for (const auto& [written, reference] : pairs)
        EXPECT_TRUE(readFile(fs::path(dir.path()) / written) == readFile(samplesDir / reference))
            << written;
}

TEST_F(ConvertJob, TheBoxShowsSourceAndDestinationFacts)
{
    copySamples({"SUNSET.TGA"});
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "SUNSET.TGA"}), 0);
    // Each value string is two fields of 15 characters, source then destination, padded with
    // blanks. The current line counts from zero, so a finished picture of 200 lines stands at
    // 0199.
    const struct {
        const char* label;
        std::string values;
    } rows[] = {
        {"Name         ", "SUNSET.TGA     SUNSET.ORX     "},
        {"Type         ", "Targa          Ormund         "},
        {"Resolution   ", "320x200        320x200        "},
        {"Colors       ", "16.8m          32768          "},
        {"Compression  ", "None           RLE            "},
        {"Current Line ", "0199                          "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        bool found = false;
        // The box's vertical position is left open: a row is recognised by its 13-character label
        // at column 19, and its values are the 30 characters from column 32. The flag makes a
        // missing row fail instead of passing unnoticed.
        for (uint8_t row = 0; row < machine.rows(); ++row) {
            const std::string text = machine.rowText(row);
            if (text.compare(19, 13, r.label) != 0)
                continue;
            found = true;
            EXPECT_EQ(text.substr(32, 30), r.values);
            EXPECT_EQ(machine.attrAt(32, row), 0x7E);
        }
        EXPECT_TRUE(found);
    }

    // A second machine starts with its own screen, so the rows of the first box cannot be taken
    // for those of this conversion.
    TempDir other;
    pc::MachineConfig settings = testing_support::inDirectory(other);
    pc::Machine m(settings);
    fs::copy_file(samplesDir / "ROSE.TGA", fs::path(other.path()) / "ROSE.TGA");
    ASSERT_EQ(runQuarvix(m, {"/CONV", "ROSE.TGA", "/COLORS:256", "/COMP:NONE"}), 0);
    bool found = false;
    for (uint8_t row = 0; row < m.rows(); ++row) {
        const std::string text = m.rowText(row);
        if (text.compare(19, 13, "Colors       ") == 0)
            found = text.substr(32, 30) == "16.8m          256            ";
        if (text.compare(19, 13, "Compression  ") == 0) {
            EXPECT_EQ(text.substr(32, 30), "None           None           ");
        }
    }
    EXPECT_TRUE(found);
}

// Native images are skipped; an animation is never written over itself, and
// under another name it becomes an image of its size that holds no lines.
TEST_F(ConvertJob, NativeFilesAreSkippedAndAnAnimationSurvives)
{
    copySamples({"BOUNCE.ORX", "FRACTAL.ORX", "NETSCAPE.ORX", "SUNRLE.ORX"});
    // The copy has a lower-case name and is later asked for as BALL.ANI, which also shows that
    // names are matched without regard to case. Its extension keeps it out of the "*.ORX" run.
    fs::copy_file(samplesDir / "BOUNCE.ORX", fs::path(dir.path()) / "ball.ani");
    const auto before = snapshot(dir.path());
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "*.ORX"}), 0);
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_TRUE(screenHas("Number of Files: 0"));
    // With nothing converted both sizes are zero, and the summary has to show 0.0% rather than the
    // result of a division by zero.
    EXPECT_TRUE(screenHas("Compression    : 0.0%!"));

    ASSERT_EQ(runQuarvix(machine, {"/CONV", "BALL.ANI"}), 0);
    const std::string ball = readFile(fs::path(dir.path()) / "BALL.ORX");
    // The length is given because the text holds zero bytes; built from the literal alone, the
    // string would end after 8 bytes. Equality with exactly 13 bytes proves that no line data
    // follows the header.
    EXPECT_EQ(ball, std::string("ORMIX\x02\x01\xA0\x00\x78\x00\xFF\xFF", 13));
    EXPECT_EQ(readFile(fs::path(dir.path()) / "BOUNCE.ORX"), readFile(samplesDir / "BOUNCE.ORX"));
}

/// Types a key at the given keyboard poll.
class KeyAtPoll : public pc::MachineHost {
public:
    // Polls are counted from 1 and the count is never reset, so the key is typed once in the
    // object's life, even across several files.
    explicit KeyAtPoll(int poll) : poll_(poll) {}
    void keyboardPolled(pc::Machine& machine) override
    {
        if (++polls_ == poll_)
            machine.typeKey('x');
    }
    // Answers a blocking wait with Enter, so a run that stops for a key can go on without a person
    // at the keyboard.
    void keyboardWait(pc::Machine& machine) override { machine.typeKey('\r'); }

private:
    int poll_;
    int polls_ = 0;
};

TEST_F(ConvertJob, AKeyEndsTheCurrentFileOnly)
{
    copySamples({"ROSE.TGA", "SUNSET.TGA"});
    // The keyboard is polled once before each line, so the key typed at poll 11 stops the eleventh
    // line. This counts on ROSE.TGA being converted before SUNSET.TGA.
    KeyAtPoll host(11); // ten lines of ROSE.TGA are read, then the key is seen
    machine.setHost(&host);
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "*.TGA"}), 0);
    // The host is a local object that is destroyed before the fixture's machine, so the machine
    // must let go of it first.
    machine.setHost(nullptr);
    // The key must have been taken from the queue; left there, it would end the next file as well.
    EXPECT_FALSE(machine.keysQueued());

    ColorDepth depth = 0;
    const auto rose = readLines("ROSE.ORX", &depth);
    // Checked fatally because the loop below uses these line numbers to index the source, which
    // has 46 lines.
    ASSERT_EQ(rose.size(), 10u);
    const auto source = readLines("ROSE.TGA");
    for (size_t y = 0; y < rose.size(); ++y)
        EXPECT_EQ(rose[y], reduce15(source[y]));
    EXPECT_EQ(readLines("SUNSET.ORX").size(), 200u);
    EXPECT_TRUE(screenHas("Number of Files: 2"));
    // The interrupted file still counts as converted, and its source enters the total with its
    // full size.
    const uint32_t sizes = uint32_t(fs::file_size(fs::path(dir.path()) / "ROSE.TGA") +
                                    fs::file_size(fs::path(dir.path()) / "SUNSET.TGA"));
    EXPECT_TRUE(screenHas("Original Size  : " + std::to_string(sizes)));
}

TEST_F(ConvertJob, AKeyNeverReplacesAnEarlierDestinationWithPartOfAPicture)
{
    copySamples({"ROSE.TGA", "SUNSET.TGA"});
    // The content need not be a picture, since the test only asks whether these bytes survive.
    // Without an earlier file, the same key leaves the ten finished lines as the output, as the
    // previous test shows.
    const std::string earlier = "an earlier, complete ROSE.ORX";
    dir.write("ROSE.ORX", earlier);
    KeyAtPoll host(11);
    machine.setHost(&host);
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "*.TGA"}), 0);
    machine.setHost(nullptr);
    EXPECT_EQ(readFile(fs::path(dir.path()) / "ROSE.ORX"), earlier);
    EXPECT_EQ(readLines("SUNSET.ORX").size(), 200u);
    EXPECT_TRUE(screenHas("Number of Files: 2"));
    // The sizes are those of the files as they stand.
    const uint32_t converted =
        uint32_t(earlier.size() + fs::file_size(fs::path(dir.path()) / "SUNSET.ORX"));
    EXPECT_TRUE(screenHas("Converted Size : " + std::to_string(converted)));
    // A work file with a leading dot must be gone, even when the conversion it belonged to was
    // broken off.
    for (const auto& [name, bytes] : snapshot(dir.path()))
        EXPECT_FALSE(name.starts_with(".")) << name << " left behind";
}

TEST_F(ConvertJob, AReplacedDestinationKeepsItsModeOwnerAndLinks)
{
    copySamples({"ROSE.TGA", "SUNSET.TGA"});
    const fs::path root(dir.path());
    dir.write("ROSE.ORX", "old");
    // An unusual mode, which a newly created file would hardly get by default, so finding it
    // afterwards shows that it was carried over.
    ASSERT_EQ(chmod((root / "ROSE.ORX").c_str(), 0604), 0);
    // The superuser can give the file away; the new one then keeps its owner.
    const bool superuser = geteuid() == 0;
    if (superuser) {
        ASSERT_EQ(chown((root / "ROSE.ORX").c_str(), 65534, 65534), 0);
    }
    // A link to a file in another folder: that file is replaced, the link stays.
    dir.write("elsewhere/KEPT.ORX", "old");
    ASSERT_EQ(chmod((root / "elsewhere/KEPT.ORX").c_str(), 0600), 0);
    // The link's target is relative and resolves from the folder that holds the link, so it must
    // be carried over as text, which read_symlink checks below.
    fs::create_symlink("elsewhere/KEPT.ORX", root / "SUNSET.ORX");

    ASSERT_EQ(runQuarvix(machine, {"/CONV", "*.TGA"}), 0);
    struct stat rose;
    ASSERT_EQ(stat((root / "ROSE.ORX").c_str(), &rose), 0);
    // The mask removes the file type bits from st_mode and leaves the permissions with the set-id
    // and sticky bits.
    EXPECT_EQ(rose.st_mode & 07777, 0604u);
    if (superuser) {
        EXPECT_EQ(rose.st_uid, 65534u);
        EXPECT_EQ(rose.st_gid, 65534u);
    }
    EXPECT_EQ(readLines("ROSE.ORX").size(), 46u);

    EXPECT_TRUE(fs::is_symlink(root / "SUNSET.ORX"));
    EXPECT_EQ(fs::read_symlink(root / "SUNSET.ORX"), "elsewhere/KEPT.ORX");
    // Opening by the link's name yields the new picture, which proves that the file behind the
    // link was replaced.
    EXPECT_EQ(readLines("SUNSET.ORX").size(), 200u);
    struct stat kept;
    ASSERT_EQ(stat((root / "elsewhere/KEPT.ORX").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 07777, 0600u);
    EXPECT_EQ(fs::directory_iterator(root / "elsewhere")->path().filename(), "KEPT.ORX");
}

/// Removes a file the first time the keyboard is polled.
class RemoveAtFirstPoll : public pc::MachineHost {
public:
    explicit RemoveAtFirstPoll(std::string path) : path_(std::move(path)) {}
    void keyboardPolled(pc::Machine&) override
    {
        // Clearing the path afterwards makes the removal happen once; later polls find it empty
        // and do nothing.
        if (!path_.empty())
            fs::remove(path_);
        path_.clear();
    }
    void keyboardWait(pc::Machine& machine) override { machine.typeKey('\r'); }

private:
    std::string path_;
};

TEST_F(ConvertJob, AnUnreadableSourceEndsTheRunWithStatusOne)
{
    // The second source disappears while the first is converted.
    copySamples({"ROSE.TGA", "SUNSET.TGA"});
    // The first poll comes during the first conversion, when the file table is already built, so
    // SUNSET.TGA is still listed but can no longer be opened. The path is the host's, not a DOS
    // name.
    RemoveAtFirstPoll host(dir.path() + "/SUNSET.TGA");
    machine.setHost(&host);
    EXPECT_EQ(runQuarvix(machine, {"/CONV", "*.TGA"}), 1);
    machine.setHost(nullptr);
    EXPECT_TRUE(screenHas("Fatal Error: Could not open input file!"));
    // The failure ends the run but leaves the file finished before it complete, with all 46 lines.
    EXPECT_EQ(readLines("ROSE.ORX").size(), 46u);
}

TEST_F(ConvertJob, AWriteErrorKeepsTheEarlierFileAndEndsWithStatusOne)
{
    // Files may not grow past 4 KB while the conversion runs, as on a full device.
    copySamples({"SUNSET.TGA"});
    const std::string earlier = "an earlier SUNSET.ORX";
    dir.write("SUNSET.ORX", earlier);
    const auto before = snapshot(dir.path());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // returns an error instead, which is what the program has to handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. The source and
    // the earlier file are written before this, as the limit holds for the whole process.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Uncompressed, 320 x 200 pixels of two bytes are 128000 bytes, well past the limit. The
    // status is kept and judged only after the limit and the handler are restored, so a failed
    // check cannot leave them changed for later tests.
    const int status = runQuarvix(machine, {"/CONV", "SUNSET.TGA", "/COMP:NONE"});
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(status, 1);
    EXPECT_TRUE(screenHas("Fatal Error: Could not write destination file!"));
    EXPECT_EQ(snapshot(dir.path()), before); // no partial file left, the earlier one intact
}

TEST_F(ConvertJob, ADestinationThatCannotBeOpenedForWritingEndsWithStatusOne)
{
    // A directory in the destination's place can no more be written than a
    // read-only file (which the superuser may write, so it is not used here).
    copySamples({"SUNSET.TGA"});
    fs::create_directory(fs::path(dir.path()) / "SUNSET.ORX");
    const auto before = snapshot(dir.path());
    EXPECT_EQ(runQuarvix(machine, {"/CONV", "SUNSET.TGA"}), 1);
    EXPECT_TRUE(screenHas("Fatal Error: Could not open destination file!"));
    // The directory is still there and nothing was added beside it.
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(ConvertJob, OutputPathsLongerThan79CharactersWork)
{
    const std::string deep = "a-directory-with-a-long-name/and-another-one-below-it/"
                             "and-a-third-to-pass-eighty-characters";
    fs::create_directories(fs::path(dir.path()) / deep);
    fs::copy_file(samplesDir / "ROSE.TGA", fs::path(dir.path()) / deep / "ROSE.TGA");
    const std::string fileSpec = deep + "/ROSE.TGA";
    // The specification is 100 characters long. The check keeps the test meaningful if someone
    // shortens the directory names.
    ASSERT_GT(fileSpec.size(), 79u);
    ASSERT_EQ(runQuarvix(machine, {"/CONV", fileSpec, "/COMP:NONE"}), 0);
    EXPECT_TRUE(readFile(fs::path(dir.path()) / deep / "ROSE.ORX") ==
                readFile(samplesDir / "ROSERAW.ORX"));
}

} // namespace

namespace {

// A round trip against an independent decoder: ImageMagick's pixels of each
// sample Targa, reduced to 15 bits, are the pixels of its ORX file.
TEST_F(ConvertJob, TargaOutputsMatchAnIndependentDecoderAtFifteenBits)
{
    // Skipping returns from the test at once, so machines without the tool report it as skipped
    // and not as failed.
    if (!testing_support::haveImageMagick())
        GTEST_SKIP() << "no ImageMagick";
    copySamples({"SUNSET.TGA", "ROSE.TGA", "GRANITE.TGA"});
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "*.TGA"}), 0);
    for (const char* name : {"SUNSET", "ROSE", "GRANITE"}) {
        SCOPED_TRACE(name);
        const std::string source = dir.path() + "/" + name + ".TGA";
        const std::string rgb = testing_support::imageMagickRgb(source);

        const auto lines = readLines(std::string(name) + ".ORX");
        ASSERT_FALSE(lines.empty());
        // The output is 15-bit, two bytes a pixel, so a line of 640 bytes is 320 pixels wide.
        const size_t width = lines[0].size() / 2;
        // Proves that both decoders agree on the picture's size, and keeps the pixel offsets below
        // inside the buffer: 200 lines of 320 pixels need 192000 bytes.
        ASSERT_EQ(rgb.size(), lines.size() * width * 3);
        for (size_t y = 0; y < lines.size(); ++y) {
            std::string expected;
            for (size_t x = 0; x < width; ++x) {
                const uint8_t* p =
                    reinterpret_cast<const uint8_t*>(rgb.data()) + 3 * (y * width + x);
                // These triples are in red, green, blue order, unlike the program's own 24-bit
                // lines, so reduce15() cannot be used here.
                const unsigned word =
                    unsigned(p[0] >> 3) << 10 | unsigned(p[1] >> 3) << 5 | p[2] >> 3;
                expected += {char(word & 0xFF), char(word >> 8)};
            }
            ASSERT_EQ(lines[y], expected) << "line " << y;
        }
    }
}

} // namespace
