// driver/ListJob.cpp
// /INFO and /4DOS: identify every file, list it, and describe it for 4DOS.
#include "base/Ascii.h"
#include "driver/Jobs.h"
#include "image/Image.h"
#include "pc/DosNames.h"
#include "text/Screens.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

/// True when the text can be carried inside a command line unchanged: it
/// holds no double quote, no control character and no "%", which a command
/// processor would expand even between quotes.
bool carriesUnchanged(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '%' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

/// Characters that separate words or commands, or redirect, unless quoted.
constexpr std::string_view Separators = " &|<>^,;=";

/// Hands the command processor a DESCRIBE command that records the image's
/// type, resolution and colours as its 4DOS description.
void writeDescription(Image& image)
{
    if (image.type() == UnknownType)
        return;
    // NOTE: a path or type name that a command line cannot carry unchanged
    // gets no command, so that no file can change what the command does.
    if (!carriesUnchanged(image.spelledPath()) || !carriesUnchanged(image.shortName()))
        return;

    // The path as DOS writes it, upper case, unless that names another file
    // (one whose name differs only in case): then as the file spells it.
    pc::DosDirectory& dos = image.context().pc.dos;
    const std::string& named =
        dos.sameFile(image.path(), image.spelledPath()) ? image.path() : image.spelledPath();
    const bool quoted = named.find_first_of(Separators) != std::string::npos;
    const std::string path = quoted ? "\"" + named + "\"" : named;
    char size[48];
    std::snprintf(size, sizeof size, " [%dx%dx", int16_t(image.width()), int16_t(image.height()));
    std::string command = "DESCRIBE " + path + " \"" + image.shortName() + size;
    switch (image.depth()) {
    case Depth24:
        command += "16.8m]\"";
        break;
    case Depth15:
        command += "32768]\"";
        break;
    default:
        command += std::to_string(image.depth()) + "]\"";
        break;
    }
    // NOTE: a long path is carried whole; the command line has no length limit here.
    (void)image.context().pc.shell.run(command);
}

/// The folder an entry comes from, as the specification named it: the drive
/// and directory, "." for none.
std::string folderOf(const FileEntry& entry)
{
    const std::string folder = entry.drive + entry.dir;
    return folder.empty() ? std::string(".") : folder;
}

/// What tells the folders of a table apart: the folder itself where it can
/// be found, however the specifications spelled it, its spelling otherwise.
std::string folderKey(pc::DosDirectory& dos, const FileEntry& entry)
{
    pc::FileStatus status;
    if (dos.fileStatus(entry.drive + entry.dir, status))
        return "#" + std::to_string(status.identity.device) + ":" +
               std::to_string(status.identity.inode);
    return "=" + asciiUpper(folderOf(entry));
}

/// The line that names a folder before its files, as DOS spells it, after a
/// blank line that parts it from the files of the folder before.
void showFolderLine(TextConsole& console, const FileEntry& entry, bool first)
{
    console.syncCursor();
    if (!first)
        console.putChar('\n');
    console.writeStringAttr(0x0E, " " + asciiUpper(pc::dosSpelling(folderOf(entry))) + ":");
    console.writeStringAttr(0x07, "\n");
}

} // namespace

bool listAll(Run& run, const FileTable& table, TextConsole& console, const Options& options)
{
    Image image(run.images);
    // NOTE: files of more than one folder are listed under a line naming
    // the folder, whenever the folder changes; a run over one folder lists
    // no such line.
    std::vector<std::string> folders;
    folders.reserve(table.size());
    std::map<std::string, std::string> keys; // by the folder's spelling
    for (const FileEntry& entry : table) {
        auto known = keys.find(entry.drive + entry.dir);
        if (known == keys.end())
            known = keys.emplace(entry.drive + entry.dir, folderKey(run.pc.dos, entry)).first;
        folders.push_back(known->second);
    }
    const bool severalFolders =
        std::adjacent_find(folders.begin(), folders.end(), std::not_equal_to<>()) != folders.end();

    showListHeader(console);
    for (size_t at = 0; at < table.size(); ++at) {
        const FileEntry& entry = table[at];
        if (severalFolders && (at == 0 || folders[at] != folders[at - 1]))
            showFolderLine(console, entry, at == 0);
        (void)image.setFileName(entry.path);
        // A file that can no longer be opened is identified from no bytes:
        // it lists as unknown with the placeholders.
        (void)image.open(OpenMode::Reading);
        (void)image.identify();

        const std::string message = std::string(image.isDisplayable() ? "Can" : "Cannot") +
                                    " display " + image.shortName() + " files!\n";
        showListLine(console, image.fileName(), image.shortName(), int16_t(image.height()),
                     int16_t(image.width()), image.depth(), message, 0x0F);
        if (options.describe)
            writeDescription(image);
        image.close();
    }
    // The built-in command processor records its descriptions in batches:
    // the last one now, and any file that got none has been named.
    return !options.describe || run.pc.shell.finish();
}
