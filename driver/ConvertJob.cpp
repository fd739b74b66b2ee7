// driver/ConvertJob.cpp
// /CONV: every displayable picture that is not native is written as ORX
// beside its source, with the progress box and the size summary.
#include "driver/Jobs.h"

#include "base/Ascii.h"
#include "base/Path.h"

#include "image/Image.h"
#include "text/ConversionBox.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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
    // A name shows its every byte as a glyph and never runs past its cell.
    console.moveTo(uint8_t(cells.nameCell.column + offset), cells.nameCell.row);
    console.writeGlyphsAttr(ValueColour, nameInBox(image.fileName()));
    std::snprintf(text, sizeof text, "%-9s", image.shortName().c_str());
    put(cells.typeCell);
    std::snprintf(text, sizeof text, "%dx%-d    ", image.width(), image.height());
    put(cells.resolutionCell);
    std::snprintf(text, sizeof text, "%s", depthText(image.depth()));
    put(cells.colorsCell);
    std::snprintf(text, sizeof text, "%s", compressionText(image.compression()));
    put(cells.compressionCell);
}

/// A new, empty file beside the destination that the output is written to
/// first, through the handle it was made with, and that gets the
/// permissions, owner and group of a destination that exists. Unless it is
/// put in the destination's place, it is removed when the conversion ends,
/// however it ends.
class TemporaryOutput {
public:
    explicit TemporaryOutput(pc::DosDirectory& dos) : dos_(dos) {}
    ~TemporaryOutput()
    {
        if (!dosPath_.empty())
            (void)dos_.remove(dosPath_);
    }
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    /// Creates the file so that it cannot clash with another and returns it
    /// open for writing; null when none can be made, or when what stands at
    /// the destination can take no file (no regular file, or a link that is
    /// not followed).
    pc::DosFileHandle create(const std::string& outputPath)
    {
        return dos_.createReplacement(outputPath, dosPath_);
    }

    /// Puts the file in the destination's place (through a symbolic link,
    /// in the place of the file it leads to); false when it cannot.
    bool replace(const std::string& destination)
    {
        if (!dos_.replace(dosPath_, destination))
            return false;
        dosPath_.clear();
        return true;
    }

private:
    pc::DosDirectory& dos_;
    std::string dosPath_;
};

/// Whether the destination could be written in place: a missing file can be
/// created; an existing one must be open to writing as it stands (a directory
/// or a read-only file is not).
bool writableInPlace(pc::DosDirectory& dos, const std::string& dosPath)
{
    pc::FileStatus status;
    return !dos.fileStatus(dosPath, status) ||
           !(status.attributes & (pc::AttributeReadOnly | pc::AttributeDirectory));
}

/// The ORX file that a table entry is converted to, beside it. Names that
/// differ only in case are one name to DOS: of those in the entry's
/// directory, the first byte-wise gets the extension ORX, the later ones OR1
/// to OR9 and then O10 to O99, so that each keeps an output of its own,
/// whichever of them a run converts.
std::string destinationOf(pc::DosDirectory& dos, const FileEntry& entry)
{
    const std::string spelled = entry.name + entry.ext;
    const std::string dosName = asciiUpper(spelled);
    unsigned earlier = 0;
    pc::DosSearch search;
    for (bool found = dos.findFirst(entry.path, 0, search); found; found = dos.findNext(search))
        if (search.found.name < spelled && asciiUpper(search.found.name) == dosName)
            ++earlier;
    std::string extension = ".ORX";
    if (earlier > 0)
        extension = (earlier < 10 ? ".OR" : ".O") + std::to_string(std::min(earlier, 99u));
    return entry.drive + entry.dir + entry.name + extension;
}

/// Converts one entry; the totals are updated in place.
void convertFile(Run& run, const std::string& sourcePath, const std::string& outputPath,
                 TextConsole& console, const Options& options, const ConversionCells& cells,
                 Totals& totals)
{
    Image source(run.images);
    Image destination(run.images);

    (void)source.setFileName(sourcePath);
    if (!source.open(OpenMode::Reading))
        run.reporter.raise(1, nullptr, 0, "Could not open input file!\n");
    source.identify();
    if (!source.isDisplayable() || source.type() == NativeType)
        return;
    // A native animation is converted, but never over itself: the output would
    // destroy the very file being read.
    if (run.pc.dos.sameFile(sourcePath, outputPath))
        return;

    ++totals.files;
    destination.prepareForWriting(source.height(), source.width(), options.colors, options.rle,
                                  NativeType);

    // The output is written beside the destination and put in its place only
    // when complete, so that a failed write leaves an earlier file intact.
    pc::FileStatus earlier;
    const bool destinationExisted = run.pc.dos.fileStatus(outputPath, earlier);
    TemporaryOutput temporary(run.pc.dos);
    pc::DosFileHandle output;
    if (writableInPlace(run.pc.dos, outputPath))
        output = temporary.create(outputPath);
    (void)destination.setFileName(outputPath); // the box shows the destination's own name
    if (!destination.open(OpenMode::Writing, std::move(output)))
        run.reporter.raise(1, nullptr, 0, "Could not open destination file!\n");
    const std::string destinationPath = destination.path();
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
    pc::DosFile* file = destination.file();
    if (!file || !file->flush() || file->failed())
        written = false;

    // NOTE: a conversion that a key ends keeps its partial output only where
    // there was no destination before: a complete earlier file is not
    // replaced by part of a picture. The sizes added are those on disk.
    const bool keepEarlier = source.endedByKey() && destinationExisted;
    source.close();
    destination.close();
    if (!written || (!keepEarlier && !temporary.replace(destinationPath)))
        run.reporter.raise(1, nullptr, 0, "Could not write destination file!\n");

    (void)destination.setFileName(outputPath);
    (void)source.setFileName(sourcePath);
    totals.sourceSize += source.fileSize();
    totals.convertedSize += destination.fileSize();
}

} // namespace

void convertAll(Run& run, const FileTable& table, TextConsole& console, const Options& options)
{
    Totals totals;
    ConversionCells cells;
    showConversionBox(console, cells);

    for (const FileEntry& entry : table)
        convertFile(run, entry.path, destinationOf(run.pc.dos, entry), console, options, cells,
                    totals);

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
