// tests/CorpusTest.cpp
// Identification and listing of real image files that other programs wrote,
// checked against the facts their MANIFEST records.
#include "image/Image.h"
#include "pc/Machine.h"
#include "tests/support/MachineFixture.h"
#include "text/ErrorReporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string corpus = QUARVIX_SOURCE_DIR "/../shared/corpus";

struct Sample {
    std::string file;     ///< relative to the corpus, e.g. "gif/89a_2c.gif"
    std::string identify; ///< "GIF 256 256 8 ..." or "error"
    std::string variant;
    int width = -1; ///< from `identify`, -1 when unknown
    int height = -1;
};

std::vector<Sample> readManifest()
{
    std::vector<Sample> samples;
    std::ifstream in(corpus + "/MANIFEST.tsv");
    std::string line;
    std::getline(in, line); // column titles
    while (std::getline(in, line)) {
        std::vector<std::string> columns;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            columns.push_back(field);
        if (columns.size() < 6)
            continue;
        Sample sample{columns[0], columns[4], columns[5]};
        std::istringstream facts(sample.identify);
        std::string format;
        if (!(facts >> format >> sample.width >> sample.height))
            sample.width = sample.height = -1;
        samples.push_back(sample);
    }
    return samples;
}

bool has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

/// What the program's rules make of a corpus file.
struct Expected {
    ImageType type;
    bool sizeAsManifest; ///< the program reads the same size fields
    int width = -1, height = -1;
    ColorDepth depth = 0; ///< 0: not checked
};

/// The number written just before `at` in `text`, or -1.
int numberBefore(const std::string& text, size_t at)
{
    size_t begin = at;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(text[begin - 1])))
        --begin;
    return begin == at ? -1 : std::stoi(text.substr(begin, at - begin));
}

/// The number written at `at` in `text`, or -1.
int numberAt(const std::string& text, size_t at)
{
    size_t end = at;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    return end == at ? -1 : std::stoi(text.substr(at, end - at));
}

/// The colour code for "N bits x P planes" (or "N bit x P planes") or for
/// "N-bit" in a variant text; 0 when it names none.
ColorDepth colourCodeFromVariant(const std::string& variant)
{
    int bits = -1;
    if (const size_t planes = variant.find(" plane"); planes != std::string::npos) {
        const size_t times = variant.rfind(" x ", planes);
        const size_t bit = variant.rfind(" bit", times);
        if (times != std::string::npos && bit != std::string::npos)
            bits = numberBefore(variant, bit) * numberBefore(variant, planes);
    } else if (const size_t bit = variant.find("-bit"); bit != std::string::npos) {
        bits = numberBefore(variant, bit);
    }
    if (bits < 0)
        return 0;
    if (bits >= 24)
        return Depth24;
    if (bits >= 15)
        return Depth15;
    return ColorDepth(1 << bits);
}

Expected expectationFor(const Sample& sample)
{
    const std::string kind = sample.file.substr(0, sample.file.find('/'));
    const bool broken = sample.identify == "error";
    if (kind == "gif") {
        Expected expected{GifType, !broken};
        // Colours come from the global colour table's size field.
        if (const size_t table = sample.variant.find("-colour global table");
            table != std::string::npos)
            expected.depth = ColorDepth(numberBefore(sample.variant, table));
        return expected;
    }
    if (kind == "bmp") {
        Expected expected{BitmapType, !broken};
        if (!broken && !has(sample.variant, "16-bit"))
            expected.depth = colourCodeFromVariant(sample.variant);
        if (has(sample.variant, "16-bit"))
            expected.depth = Depth15;
        return expected;
    }
    if (kind == "pcx")
        return {PcxType, !broken, -1, -1,
                broken ? ColorDepth(0) : colourCodeFromVariant(sample.variant)};
    if (kind == "tga") {
        // Only uncompressed true-colour files without an identification field
        // are recognised; their pixel size is not consulted.
        if (has(sample.variant, "type 2,") && !has(sample.variant, "ID field"))
            return {TargaType, true, -1, -1, Depth24};
        return {UnknownType, false};
    }
    if (kind == "jpeg") {
        // Only files with a JFIF marker; their size is never read.
        if (has(sample.variant, "no JFIF"))
            return {UnknownType, false};
        return {JpegType, false, 0, 0, Depth24};
    }
    if (kind == "macpaint") {
        // Only with a MacBinary header, whose type field says PNTG.
        if (has(sample.variant, "no MacBinary"))
            return {UnknownType, false};
        return {MacPaintType, false, 576, 720, 2};
    }
    if (kind == "gem") {
        // Only the plain version 1 header of 8 words.
        if (!has(sample.variant, "GEM IMG v1, 8-word"))
            return {UnknownType, false};
        // The size ends the variant text: "..., 399x204".
        const size_t by = sample.variant.rfind('x');
        return {GemImgType, false, numberBefore(sample.variant, by),
                numberAt(sample.variant, by + 1), 2};
    }
    ADD_FAILURE() << "no rule for " << sample.file;
    return {UnknownType, false};
}

class CorpusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(corpus + "/MANIFEST.tsv"))
            GTEST_SKIP() << "no shared corpus beside the source tree";
        samples_ = readManifest();
        ASSERT_FALSE(samples_.empty());
    }

    std::vector<Sample> samples_;
};

TEST_F(CorpusTest, IdentificationFollowsTheProgramsRules)
{
    pc::MachineConfig config;
    config.currentDirectory = corpus;
    pc::Machine machine(config);
    ErrorReporter reporter(machine.pc().process);
    ColourCaches caches;
    ImageContext context{machine.pc(), reporter, caches};
    for (const Sample& sample : samples_) {
        SCOPED_TRACE(sample.file + ": " + sample.variant);
        const Expected expected = expectationFor(sample);
        Image image(context);
        (void)image.setFileName(sample.file);
        ASSERT_TRUE(image.open(OpenMode::Reading));
        EXPECT_EQ(image.identify(), expected.type);
        if (expected.sizeAsManifest) {
            EXPECT_EQ(image.width(), sample.width);
            EXPECT_EQ(image.height(), sample.height);
        }
        if (expected.width >= 0) {
            EXPECT_EQ(image.width(), expected.width);
            EXPECT_EQ(image.height(), expected.height);
        }
        if (expected.depth != 0) {
            EXPECT_EQ(image.depth(), expected.depth);
        }
    }
}

TEST_F(CorpusTest, EveryFileIsListed)
{
    for (const char* kind : {"bmp", "gem", "gif", "jpeg", "macpaint", "pcx", "tga"}) {
        SCOPED_TRACE(kind);
        pc::MachineConfig config;
        config.currentDirectory = corpus + "/" + kind;
        config.rows = 50;
        pc::Machine machine(config);
        EXPECT_EQ(testing_support::runQuarvix(machine, {"*.*", "/INFO", "/PAUSE:-"}), 0);
        std::string screen;
        for (uint8_t row = 0; row < machine.rows(); ++row)
            screen += machine.rowText(row) + "\n";
        for (const Sample& sample : samples_) {
            if (sample.file.rfind(std::string(kind) + "/", 0) != 0)
                continue;
            std::string name = sample.file.substr(sample.file.find('/') + 1);
            for (char& c : name)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_NE(screen.find("  " + name + " "), std::string::npos) << name;
        }
    }
}

} // namespace
