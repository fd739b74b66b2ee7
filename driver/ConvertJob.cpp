// driver/ConvertJob.cpp
// /CONV: every displayable picture that is not native is written as ORX
// beside its source, with the progress box and the size summary.
#include "driver/Jobs.h"

#include "image/Image.h"
#include "text/ConversionBox.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

constexpr uint8_t ValueColour = 0x7E;
constexpr uint8_t SummaryLabel = 0x02;
constexpr uint8_t SummaryValue = 0x0E;

/// The run totals.
struct Totals {
    uint16_t files = 0;
    uint32_t sourceSize = 0;
    uint32_t convertedSize = 0;
};

const char* depthText(ColorDepth depth)
{
    switch (depth) {
    case Depth8:
        return "256  ";
    case Depth15:
        return "32768";
    case Depth24:
        return "16.8m";
    default:
        return "";
    }
}

const char* compressionText(uint8_t compression)
{
    switch (compression) {
    case 0:
        return "None";
    case 1:
        return "RLE ";
    default:
        return "";
    }
}

/// Writes the facts of one image into its column of the box.
void showFacts(TextConsole& console, const ConversionCells& cells, uint8_t offset,
               const Image& image)
{
    char text[80];
    auto put = [&](const CellPosition& cell) {
        console.moveTo(uint8_t(cell.column + offset), cell.row);
        console.writeStringAttr(ValueColour, text);
    };
    std::snprintf(text, sizeof text, "%-14s", image.fileName().c_str());
    put(cells.nameCell);
    std::snprintf(text, sizeof text, "%-9s", image.shortName().c_str());
    put(cells.typeCell);
    std::snprintf(text, sizeof text, "%dx%-d    ", image.width(), image.height());
    put(cells.resolutionCell);
    std::snprintf(text, sizeof text, "%s", depthText(image.depth()));
    put(cells.colorsCell);
    std::snprintf(text, sizeof text, "%s", compressionText(image.compression()));
    put(cells.compressionCell);
}

/// The DOS path of the directory part of `path`: everything up to and with its
/// last separator (or drive colon).
std::string directoryOf(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

/// A new, empty file beside the destination that the output is written to
/// first. Unless it is put in the destination's place, it is removed when the
/// conversion ends, however it ends.
class TemporaryOutput {
public:
    ~TemporaryOutput()
    {
        if (!hostPath_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(hostPath_, ignored);
        }
    }

    /// Creates the file so that it cannot clash with another; false when none
    /// can be made.
    bool create(pc::Pc& pc, const std::string& outputPath)
    {
        const std::string directory = directoryOf(outputPath);
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            // Upper case throughout, so that the name survives the image's own
            // upper-casing of paths; the leading dot keeps it out of searches.
            const std::string dosPath = directory + ".QVX" + std::to_string(getpid()) + "_" +
                                        std::to_string(attempt) + ".TMP";
            const std::string hostPath = pc.dos.hostPath(dosPath);
            if (std::FILE* file = std::fopen(hostPath.c_str(), "wbx")) {
                std::fclose(file);
                dosPath_ = dosPath;
                hostPath_ = hostPath;
                return true;
            }
        }
        return false;
    }

    /// Puts the file in the destination's place; false when it cannot.
    bool replace(const std::string& destinationHostPath)
    {
        std::error_code error;
        std::filesystem::rename(hostPath_, destinationHostPath, error);
        if (error)
            return false;
        hostPath_.clear();
        return true;
    }

    const std::string& dosPath() const { return dosPath_; }

private:
    std::string dosPath_;
    std::string hostPath_;
};

/// Whether an existing file of this name could be opened for writing, as
/// opening it in place would (a directory or a read-only file cannot); a
/// missing file can be created. Nothing is truncated or created here.
bool writableInPlace(const std::string& hostPath)
{
    const int descriptor = ::open(hostPath.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return errno == ENOENT;
    ::close(descriptor);
    return true;
}

/// Whether the two DOS paths name one and the same existing host file.
bool sameFile(pc::Pc& pc, const std::string& first, const std::string& second)
{
    std::error_code error;
    return std::filesystem::equivalent(pc.dos.hostPath(first), pc.dos.hostPath(second), error) &&
           !error;
}

/// Converts one entry; the totals are updated in place.
void convertFile(Run& run, const std::string& sourcePath, const std::string& outputPath,
                 TextConsole& console, const Options& options, const ConversionCells& cells,
                 Totals& totals)
{
    Image source(run.images);
    Image destination(run.images);

    source.setFileName(sourcePath);
    if (!source.open(OpenForReading))
        run.reporter.raise(1, nullptr, 0, "Could not open input file!\n");
    source.identify();
    if (!source.isDisplayable() || source.type() == NativeType)
        return;
    // A native animation is converted, but never over itself: the output would
    // destroy the very file being read.
    if (sameFile(run.pc, sourcePath, outputPath))
        return;

    ++totals.files;
    destination.prepareForWriting(source.height(), source.width(), options.colors, options.rle,
                                  NativeType);

    // The output is written beside the destination and put in its place only
    // when complete, so that a failed write leaves an earlier file intact.
    TemporaryOutput temporary;
    if (!writableInPlace(run.pc.dos.hostPath(outputPath)) || !temporary.create(run.pc, outputPath))
        run.reporter.raise(1, nullptr, 0, "Could not open destination file!\n");
    destination.setFileName(temporary.dosPath());
    if (!destination.open(OpenForWriting))
        run.reporter.raise(1, nullptr, 0, "Could not open destination file!\n");
    destination.setFileName(outputPath); // the box shows the destination's own name
    const std::string destinationHost = run.pc.dos.hostPath(destination.path());
    destination.writeHeader(options);

    showFacts(console, cells, 0, source);
    showFacts(console, cells, ConversionCells::DestinationOffset, destination);
    console.moveTo(cells.currentLineCell.column, cells.currentLineCell.row);
    console.writeStringAttr(ValueColour, "0000");

    bool written = true;
    while (written && source.readLine()) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", source.lineIndex());
        console.moveTo(cells.currentLineCell.column, cells.currentLineCell.row);
        console.writeString(number);
        destination.convertLine24(source.line24());
        written = destination.writeNativeLine();
    }
    std::FILE* file = destination.file();
    if (!file || std::fflush(file) != 0 || std::ferror(file))
        written = false;

    source.close();
    destination.close();
    if (!written || !temporary.replace(destinationHost))
        run.reporter.raise(1, nullptr, 0, "Could not write destination file!\n");

    destination.setFileName(outputPath);
    source.setFileName(sourcePath);
    totals.sourceSize += source.fileSize();
    totals.convertedSize += destination.fileSize();
}

} // namespace

void convertAll(Run& run, const FileTable& table, TextConsole& console, Options options)
{
    Totals totals;
    ConversionCells cells;
    showConversionBox(console, cells);

    for (const FileEntry& entry : table) {
        const std::string outputPath = entry.drive + entry.dir + entry.name + ".ORX";
        convertFile(run, entry.path, outputPath, console, options, cells, totals);
    }

    console.setCursor(cells.belowCell.column, cells.belowCell.row);
    console.setCenterWidth(0);

    char text[40];
    console.writeStringAttr(SummaryLabel, "\n\n\nNumber of Files: ");
    std::snprintf(text, sizeof text, "%d\n", totals.files);
    console.writeStringAttr(SummaryValue, text);
    console.writeStringAttr(SummaryLabel, "Original Size  : ");
    std::snprintf(text, sizeof text, "%ld\n", long(int32_t(totals.sourceSize)));
    console.writeStringAttr(SummaryValue, text);
    console.writeStringAttr(SummaryLabel, "Converted Size : ");
    std::snprintf(text, sizeof text, "%ld\n", long(int32_t(totals.convertedSize)));
    console.writeStringAttr(SummaryValue, text);
    console.writeStringAttr(SummaryLabel, "Compression    : ");
    // NOTE: with nothing converted there is no ratio; the line shows 0.0%!.
    const double ratio = totals.sourceSize == 0
                             ? 0.0
                             : double(totals.convertedSize) / double(totals.sourceSize) * 100.0;
    std::snprintf(text, sizeof text, "%2.1f%%!\n", ratio);
    console.writeStringAttr(SummaryValue, text);
}
