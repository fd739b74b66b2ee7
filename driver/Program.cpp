// driver/Program.cpp
// The program's entry: the run-wide objects, the options, the banner, the file
// table and the dispatch to one job.
#include "driver/Program.h"

#include "driver/FileTable.h"
#include "driver/Jobs.h"
#include "driver/Options.h"
#include "driver/Run.h"
#include "text/Screens.h"
#include "text/TextConsole.h"

#include <cstdio>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace {

/// A path cut into its DOS parts: drive with colon, directory with its
/// trailing separator, base name, extension with its dot.
struct PathParts {
    std::string drive;
    std::string dir;
    std::string name;
    std::string ext;
};

/// A file name cut at its last dot into base name and extension.
PathParts splitName(std::string_view name)
{
    PathParts parts;
    const size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) {
        parts.name = std::string(name.substr(0, dot));
        parts.ext = std::string(name.substr(dot));
    } else {
        parts.name = std::string(name);
    }
    return parts;
}

PathParts splitPath(std::string_view path)
{
    std::string drive;
    if (path.size() >= 2 && path[1] == ':') {
        drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    std::string dir;
    const size_t cut = path.find_last_of("\\/");
    if (cut != std::string_view::npos) {
        dir = std::string(path.substr(0, cut + 1));
        path.remove_prefix(cut + 1);
    }
    PathParts parts = splitName(path);
    parts.drive = std::move(drive);
    parts.dir = std::move(dir);
    return parts;
}

/// The entry's own fatal messages, centred on a new line, in the reporter's colours.
void beginEntryMessage(TextConsole& console)
{
    console.setCenterWidth(56);
    console.putChar('\n');
    console.writeStringAttr(0x8C, "Fatal Error: ");
}

/// The long spellings after the usage text, in its colours and its layout.
void showLongSpellings(TextConsole& console)
{
    console.putChar('\n');
    console.writeStringAttr(0x0E, "Long spellings ");
    console.writeStringAttr(0x07, "of the options, as Linux programs take them. Values\n");
    console.writeString("          follow an equals sign \"=\". Example ");
    console.writeStringAttr(0x03, "--colors=256\n\n");
    const std::string bullet = std::string("   ") + char(0xFE) + " ";
    for (const LongSpelling& entry : longSpellings()) {
        console.writeStringAttr(0x04, bullet);
        console.writeStringAttr(0x0E,
                                entry.spelling + std::string(26 - entry.spelling.size(), ' '));
        console.writeStringAttr(0x07, entry.meaning + "\n");
    }
}

/// The specification a word of the command line stands for: a folder named
/// alone, with or without a closing separator, stands for every file in it,
/// as if "*.*" followed; any other word stands for itself. A word holding a
/// wildcard is always a pattern.
std::string specificationOf(pc::DosDirectory& dos, const std::string& word)
{
    pc::FileStatus status;
    if (word.find_first_of("*?") != std::string::npos || !dos.fileStatus(word, status) ||
        !(status.attributes & pc::AttributeDirectory))
        return word;
    const char last = word.back();
    if (last == '/' || last == '\\' || last == ':')
        return word + "*.*";
    // The separator the word itself uses; a Linux one otherwise.
    const bool dosSeparators =
        word.find('\\') != std::string::npos && word.find('/') == std::string::npos;
    return word + (dosSeparators ? "\\*.*" : "/*.*");
}

/// True when the palette file given by /PALF can be opened for reading.
bool paletteFileOpens(pc::Pc& pc, const std::string& name)
{
    return pc.dos.openFile(name, pc::OpenMode::Read) != nullptr;
}

} // namespace

size_t countMatches(pc::Pc& pc, ErrorReporter& reporter, std::string_view fileSpec)
{
    pc::DosSearch search;
    size_t count = 0;
    for (bool found = pc.dos.findFirst(fileSpec, 0, search); found; found = pc.dos.findNext(search))
        ++count;
    // A directory the machine had no descriptor or memory to read is not an
    // empty one.
    if (count == 0 && search.error != 0)
        reporter.raise(FatalNoMemory, "MAIN", 104);
    return count;
}

FileTable fillFileTable(pc::Pc& pc, ErrorReporter& reporter, std::string_view fileSpec,
                        size_t count)
{
    FileTable table;
    if (count > table.max_size())
        reporter.raise(FatalNoMemory, "MAIN", 105);
    table.reserve(count);

    const PathParts spec = splitPath(fileSpec);
    pc::DosSearch search;
    for (bool found = pc.dos.findFirst(fileSpec, 0, search); found && table.size() < count;
         found = pc.dos.findNext(search)) {
        const PathParts match = splitName(search.found.name);
        FileEntry entry{spec.drive, spec.dir, match.name, match.ext, {}};
        entry.path = entry.drive + entry.dir + entry.name + entry.ext;
        table.push_back(std::move(entry));
    }
    return table;
}

FileTable fillFileTable(pc::Pc& pc, ErrorReporter& reporter, std::span<const std::string> fileSpecs,
                        size_t count)
{
    if (fileSpecs.size() == 1)
        return fillFileTable(pc, reporter, fileSpecs.front(), count);
    FileTable table;
    if (count > table.max_size())
        reporter.raise(FatalNoMemory, "MAIN", 105);
    table.reserve(count);
    // A file is listed once, however many specifications name it and however
    // each spells it ("P.TGA", ".\\P.TGA", "SUB\\..\\P.TGA", "C:P.TGA"): files are
    // told apart by what they are, not by their names, so that names that
    // differ only in case stay two files. One specification's matches are
    // each listed, hard links of one file included.
    std::set<std::pair<uint64_t, uint64_t>> listed;
    for (const std::string& fileSpec : fileSpecs) {
        std::vector<std::pair<uint64_t, uint64_t>> named;
        for (FileEntry& entry : fillFileTable(pc, reporter, fileSpec, count - table.size())) {
            pc::FileStatus status;
            if (!pc.dos.fileStatus(entry.path, status)) {
                table.push_back(std::move(entry)); // gone since the search: listed as it comes
                continue;
            }
            const std::pair<uint64_t, uint64_t> identity{status.identity.device,
                                                         status.identity.inode};
            if (listed.count(identity))
                continue;
            named.push_back(identity);
            table.push_back(std::move(entry));
        }
        listed.insert(named.begin(), named.end());
    }
    return table;
}

namespace {

/// Where the memory message points when a standard container or the host
/// found no memory: no one place of the program.
constexpr uint16_t AnyLine = 0;

/// Steps 1 to 15 of the entry on the run's objects; ends the process.
[[noreturn]] void runEntry(Run& run, TextConsole& console, std::span<const std::string> arguments)
{
    pc::Pc& pc = run.pc;
    Options options;
    parseCommandLine(options, arguments, [&pc](std::string_view path) {
        pc::FileStatus status;
        return pc.dos.fileStatus(path, status);
    });
    if (!options.commandLineError.empty()) {
        // A word the program does not know runs no job and shows no screen.
        std::fputs(commandLineErrorText(options).c_str(), stderr);
        std::fflush(stderr);
        pc.process.exit(2);
    }
    console.init(pc::TextScreen::Colour);
    console.setPaging(options.pause);
    run.reporter.attachConsole(&console);
    showBanner(console);
    console.saveCursor();
    console.saveScreen();

    if (options.help) {
        showUsage(console);
        if (options.longHelp)
            showLongSpellings(console);
        pc.process.exit(0);
    }
    if (options.fileSpecs.empty()) {
        beginEntryMessage(console);
        console.writeStringAttr(0x07, "You must specify a filename or ");
        console.writeStringAttr(0x04, "/H ");
        console.writeStringAttr(0x07, "for ");
        console.writeStringAttr(0x04, "HELP");
        pc.process.exit(1);
    }

    std::vector<std::string> fileSpecs;
    fileSpecs.reserve(options.fileSpecs.size());
    for (const std::string& word : options.fileSpecs)
        fileSpecs.push_back(specificationOf(pc.dos, word));

    // The directory is searched twice: once to count, once to fill the table
    // at its exact size.
    size_t count = 0;
    for (const std::string& fileSpec : fileSpecs)
        count += countMatches(pc, run.reporter, fileSpec);
    if (count == 0) {
        // NOTE: with several specifications the message names the first.
        beginEntryMessage(console);
        console.writeStringAttr(0x07, "Could not locate any files matching ");
        console.writeGlyphsAttr(0x02, options.fileSpecs.front());
        console.writeStringAttr(0x07, "!\n");
        pc.process.exit(1);
    }
    FileTable table = fillFileTable(pc, run.reporter, fileSpecs, count);

    // NOTE: a palette file that cannot be read would give black pictures and
    // conversions without a word; the run ends before the first of them.
    if (!options.info && !options.paletteFile.empty() &&
        !paletteFileOpens(pc, options.paletteFile)) {
        beginEntryMessage(console);
        console.writeStringAttr(0x07, "Could not open palette file ");
        console.writeGlyphsAttr(0x02, options.paletteFile);
        console.writeStringAttr(0x07, "!\n");
        pc.process.exit(1);
    }

    if (options.info) {
        if (!listAll(run, table, console, options))
            pc.process.exit(1);
    } else if (options.convert) {
        convertAll(run, table, console, options);
    } else {
        viewAll(run, table, console, options);
        table = FileTable();
        console.restoreScreen();
    }
    pc.process.exit(0);
}

} // namespace

void quarvixMain(pc::Pc& pc, std::span<const std::string> arguments)
{
    Run run(pc);
    TextConsole console(pc, run.reporter);
    // NOTE: memory that a standard container (or the host behind the
    // machine) cannot get ends the run like every failed allocation of the
    // program's own: fatal error 203. The reporter itself needs no memory.
    try {
        runEntry(run, console, arguments);
    } catch (const std::bad_alloc&) {
        run.reporter.raise(FatalNoMemory, "MAIN", AnyLine);
    }
}
