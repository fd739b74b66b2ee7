// pc/Descriptions.cpp
// Reading, looking up and rewriting the lines of a DESCRIPT.ION file.
#include "pc/Descriptions.h"

#include "base/Ascii.h"
#include "pc/DosNames.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>

namespace pc {

namespace {

/// Past this many bytes of names and descriptions held by a cache, what it
/// holds is let go before another directory is looked at.
constexpr size_t LargestHeldDescriptions = size_t(64) << 20;

// Cuts description bytes into lines that keep their own bytes, then picks the line for one name.
// descriptionOf parses the whole content on each call and relies on textStart and textEnd being
// offsets into that line's bytes. Both functions return copies, so no result refers to the
// caller's buffer.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

/// Calls `visit` with each line of a description file, in file order.
template <class Visit> void forEachLine(std::string_view content, Visit visit)
{
    if (const size_t eof = content.find(DescriptionCtrlZ); eof != std::string_view::npos)
        content = content.substr(0, eof);
    if (content.empty())
        return;
    // The next CR and the next LF, each looked for again only once the lines
    // have passed it.
    const auto find = [&](char c, size_t from) {
        const void* hit = std::memchr(content.data() + from, c, content.size() - from);
        return hit ? size_t(static_cast<const char*>(hit) - content.data()) : content.size();
    };
    size_t cr = find('\r', 0);
    size_t lf = find('\n', 0);
    size_t at = 0;
    while (at < content.size()) {
        if (cr < at)
            cr = find('\r', at);
        if (lf < at)
            lf = find('\n', at);
        const size_t end = std::min(cr, lf);
        size_t next = 0;
        if (end == content.size()) {
            next = end;
        } else {
            next = end + 1;
            if (content[end] == '\r' && next < content.size() && content[next] == '\n')
                ++next;
        }
        DescriptionLine line;
        line.bytes = content.substr(at, next - at);
        line.textEnd = end - at;
        const std::string_view rest = line.bytes.substr(0, line.textEnd);
        if (!rest.empty() && rest.front() == '"') {
            const size_t close = rest.find('"', 1);
            line.name = rest.substr(1, close == rest.npos ? rest.npos : close - 1);
            line.textStart = close == rest.npos ? rest.size() : close + 1;
        } else {
            size_t nameEnd = 0;
            while (nameEnd < rest.size() && !isBlank(rest[nameEnd]))
                ++nameEnd;
            line.name = rest.substr(0, nameEnd);
            line.textStart = nameEnd;
        }
        visit(line);
        at = next;
    }
}

/// True for a name that DOS could hold as it is: base of at most 8 and
/// extension of at most 3 characters, one dot at most, no separators.
bool isPlainShortName(std::string_view name)
{
    if (name.find_first_of(" ,\t|=<>") != std::string_view::npos)
        return false;
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        return name.size() <= 8;
    if (name.find('.', dot + 1) != std::string_view::npos)
        return false;
    return dot <= 8 && name.size() - dot - 1 <= 3;
}

} // namespace

std::vector<DescriptionLine> parseDescriptions(std::string_view content)
{
    std::vector<DescriptionLine> lines;
    forEachLine(content, [&](const DescriptionLine& line) { lines.push_back(line); });
    return lines;
}

namespace {

/// How much of a description file is read at a time when its lines are
/// looked at one by one.
constexpr size_t DescriptionBlock = size_t(64) << 10;

/// Opens the description file `dosPath` names when it is a regular file, and
/// says how much of it may be read: the size the open file has, at most
/// LargestDescriptionFile (`cut` when it has more). Whole when it opened.
DescriptionFileRead openDescriptions(DosDirectory& dos, std::string_view dosPath,
                                     DosFileHandle& file, size_t& size, bool& cut)
{
    FileStatus status;
    if (!dos.fileStatus(dosPath, status))
        return DescriptionFileRead::Missing;
    if (!status.regular)
        return DescriptionFileRead::NotRegular;
    file = dos.openFile(dosPath, OpenMode::Read);
    if (!file)
        return DescriptionFileRead::Failed;
    // NOTE: what is read is bounded by the size the open file has: a device
    // put at the name since it was looked at has none, so nothing is read
    // from it, however much it would give or however long it would wait.
    const int64_t has = std::max<int64_t>(file->size(), 0);
    cut = uint64_t(has) > LargestDescriptionFile;
    size = cut ? LargestDescriptionFile : size_t(has);
    return DescriptionFileRead::Whole;
}

/// Reads up to `count` bytes, fewer only at the end of the file or on an error.
size_t readUpTo(DosFile& file, char* into, size_t count)
{
    size_t got = 0;
    while (got < count) {
        const size_t read = file.read(into + got, count - got);
        if (read == 0)
            break;
        got += read;
    }
    return got;
}

/// Where the lines that end within `text` end, when none ends before
/// `from`: after its last CR or LF, or 0 when it has none.
size_t wholeLinesEnd(std::string_view text, size_t from)
{
    const size_t last = text.substr(from).find_last_of("\r\n");
    return last == std::string_view::npos ? 0 : from + last + 1;
}

} // namespace

DescriptionFileRead forEachDescriptionLine(DosDirectory& dos, std::string_view dosPath,
                                           const std::function<void(const DescriptionLine&)>& visit)
{
    DosFileHandle file;
    size_t left = 0;
    bool cut = false;
    if (const DescriptionFileRead opened = openDescriptions(dos, dosPath, file, left, cut);
        opened != DescriptionFileRead::Whole)
        return opened;
    // A line not yet ended, then the block read.
    std::string buffer;
    bool ended = false; // a Ctrl-Z has ended the file's text
    while (left > 0 && !ended) {
        const size_t kept = buffer.size();
        const size_t wanted = std::min(left, DescriptionBlock);
        buffer.resize(kept + wanted);
        const size_t got = readUpTo(*file, buffer.data() + kept, wanted);
        if (file->failed())
            return DescriptionFileRead::Failed;
        buffer.resize(kept + got);
        left = got < wanted ? 0 : left - got;
        std::string_view text(buffer);
        if (const size_t eof = text.find(DescriptionCtrlZ, kept); eof != text.npos) {
            text = text.substr(0, eof);
            ended = true;
        }
        // The last line of the file counts though it has no line end, unless
        // it runs past the bound.
        const bool last = ended || left == 0;
        const size_t whole = last && !cut ? text.size() : wholeLinesEnd(text, kept);
        forEachLine(text.substr(0, whole), visit);
        buffer.erase(0, whole);
    }
    return cut ? DescriptionFileRead::Cut : DescriptionFileRead::Whole;
}

DescriptionFileRead readDescriptionFile(DosDirectory& dos, std::string_view dosPath,
                                        std::string& content)
{
    content.clear();
    const DescriptionFileRead read = forEachDescriptionLine(
        dos, dosPath, [&](const DescriptionLine& line) { content += line.bytes; });
    if (read == DescriptionFileRead::Failed)
        content.clear();
    return read;
}

std::string_view descriptionText(const DescriptionLine& line)
{
    std::string_view text = line.bytes.substr(line.textStart, line.textEnd - line.textStart);
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text.substr(0, text.find(DescriptionCtrlD));
}

size_t FoldedNameHash::operator()(std::string_view name) const
{
    // Eight bytes at a time, each with its 20h bit set: the two cases of an
    // ASCII letter hash alike (as do a few other pairs, which only the
    // comparison tells apart).
    constexpr uint64_t Fold = 0x2020202020202020ull;
    constexpr uint64_t Multiplier = 0x9E3779B97F4A7C15ull;
    uint64_t hash = name.size() * Multiplier;
    const auto mix = [&](uint64_t word) {
        hash = (hash ^ (word | Fold)) * Multiplier;
        hash ^= hash >> 32;
    };
    size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, name.data() + at, 8);
        mix(word);
    }
    if (at < name.size()) {
        uint64_t word = 0;
        std::memcpy(&word, name.data() + at, name.size() - at);
        mix(word);
    }
    return size_t(hash);
}

bool FoldedNameEqual::operator()(std::string_view a, std::string_view b) const
{
    return sameDosName(a, b);
}

std::string_view DescriptionCache::descriptionOf(DosDirectory& dos, const std::string& directory,
                                                 std::string_view name)
{
    const std::string key(name);
    auto folder = folders_.find(directory);
    if (folder == folders_.end()) {
        if (bytes_ > LargestHeldDescriptions) {
            folders_.clear();
            bytes_ = 0;
        }
        folder = folders_.emplace(directory, Folder{}).first;
        // Every name of the directory, so that one reading of the file
        // serves each picture of it.
        std::vector<std::string> names{key};
        FileStatus status;
        folder->second.hasFile =
            dos.fileStatus(directory + DescriptionFileName, status) && status.regular;
        if (folder->second.hasFile) {
            DosSearch search;
            for (bool found = dos.findFirst(directory + "*.*", 0, search); found;
                 found = dos.findNext(search))
                names.push_back(search.found.name);
        }
        lookUp(dos, directory, folder->second, names);
    } else if (!folder->second.descriptions.contains(key)) {
        lookUp(dos, directory, folder->second, {key});
    }
    return folder->second.descriptions.find(key)->second;
}

void DescriptionCache::lookUp(DosDirectory& dos, const std::string& directory, Folder& folder,
                              const std::vector<std::string>& names)
{
    // The names by group of names that differ only in case: the description
    // of the group's first line, and of each spelling's first.
    struct Spelling {
        std::string_view name;
        std::string text;
        bool found = false;
    };
    struct Group {
        std::string first;
        bool found = false;
        std::vector<Spelling> spellings;
    };
    std::unordered_map<std::string_view, Group, FoldedNameHash, FoldedNameEqual> groups;
    for (const std::string& name : names) {
        std::vector<Spelling>& spellings = groups[name].spellings;
        if (std::none_of(spellings.begin(), spellings.end(),
                         [&](const Spelling& spelling) { return spelling.name == name; }))
            spellings.push_back({name, {}, false});
    }
    if (folder.hasFile) {
        (void)forEachDescriptionLine(dos, directory + DescriptionFileName,
                                     [&](const DescriptionLine& line) {
                                         const auto group = groups.find(line.name);
                                         if (line.name.empty() || group == groups.end())
                                             return;
                                         if (!group->second.found) {
                                             group->second.first = descriptionText(line);
                                             group->second.found = true;
                                         }
                                         for (Spelling& spelling : group->second.spellings) {
                                             if (!spelling.found && spelling.name == line.name) {
                                                 spelling.text = descriptionText(line);
                                                 spelling.found = true;
                                             }
                                         }
                                     });
    }
    for (auto& [key, group] : groups) {
        for (Spelling& spelling : group.spellings) {
            std::string& text = spelling.found ? spelling.text : group.first;
            bytes_ += spelling.name.size() + text.size();
            folder.descriptions.insert_or_assign(std::string(spelling.name), text);
        }
    }
}

std::string recordDescriptions(std::string_view content, std::span<const DescriptionChange> changes,
                               const std::function<bool(std::string_view name)>& holdsExactly)
{
    struct Entry {
        DescriptionLine line;
        bool kept = true;
    };
    std::vector<Entry> lines;
    // The lines of each name, among names that differ only in case, in file order.
    std::unordered_map<std::string_view, std::vector<size_t>, FoldedNameHash, FoldedNameEqual>
        named;
    const auto add = [&](const DescriptionLine& line) {
        lines.push_back({line});
        if (!line.name.empty())
            named[line.name].push_back(lines.size() - 1);
    };
    forEachLine(content, add);

    std::deque<std::string> written; // the bytes of the lines added
    std::unordered_map<std::string_view, bool> held;
    const auto holds = [&](std::string_view name) {
        const auto [at, added] = held.try_emplace(name, false);
        if (added)
            at->second = holdsExactly(name);
        return at->second;
    };
    for (const DescriptionChange& change : changes) {
        std::string_view carried; // the old description's data from its Ctrl-D on
        if (const auto group = named.find(change.name); group != named.end()) {
            std::vector<size_t>& indices = group->second;
            const bool exactLine = std::any_of(indices.begin(), indices.end(), [&](size_t at) {
                return lines[at].line.name == change.name;
            });
            std::vector<size_t> others;
            for (const size_t at : indices) {
                const DescriptionLine& line = lines[at].line;
                if (exactLine ? line.name != change.name : holds(line.name)) {
                    others.push_back(at);
                    continue;
                }
                const std::string_view body = line.bytes.substr(0, line.textEnd);
                if (const size_t mark = body.find(DescriptionCtrlD, line.textStart);
                    mark != body.npos)
                    carried = body.substr(mark);
                lines[at].kept = false;
            }
            indices.swap(others);
        }
        if (change.text.empty())
            continue;
        std::string& bytes = written.emplace_back();
        bytes = isPlainShortName(change.name) ? change.name : "\"" + change.name + "\"";
        bytes += ' ';
        bytes += change.text;
        bytes += carried;
        bytes += "\r\n";
        // Read back as any later reading would see it.
        forEachLine(bytes, add);
    }

    std::string kept;
    kept.reserve(content.size());
    for (const Entry& entry : lines) {
        if (!entry.kept)
            continue;
        kept += entry.line.bytes;
        if (entry.line.textEnd == entry.line.bytes.size())
            kept += "\r\n"; // the old last line had no line end
    }
    return kept;
}

} // namespace pc
