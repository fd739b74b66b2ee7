// pc/Descriptions.cpp
// Reading, looking up and rewriting the lines of a DESCRIPT.ION file.
#include "pc/Descriptions.h"

#include "base/Ascii.h"
#include "pc/DosNames.h"

#include <algorithm>
#include <cstdint>
#include <deque>

namespace pc {

namespace {

/// Past this many bytes of description files held by a cache, the files it
/// holds are let go before another is read.
constexpr size_t LargestHeldDescriptions = size_t(64) << 20;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

/// Calls `visit` with each line of a description file, in file order.
template <class Visit> void forEachLine(std::string_view content, Visit visit)
{
    if (const size_t eof = content.find(DescriptionCtrlZ); eof != std::string_view::npos)
        content = content.substr(0, eof);
    size_t at = 0;
    while (at < content.size()) {
        size_t end = content.find_first_of("\r\n", at);
        size_t next = 0;
        if (end == std::string_view::npos) {
            end = next = content.size();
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

DescriptionFileRead readDescriptionFile(DosDirectory& dos, std::string_view dosPath,
                                        std::string& content)
{
    content.clear();
    FileStatus status;
    if (!dos.fileStatus(dosPath, status))
        return DescriptionFileRead::Missing;
    if (!status.regular)
        return DescriptionFileRead::NotRegular;
    const DosFileHandle file = dos.openFile(dosPath, OpenMode::Read);
    if (!file)
        return DescriptionFileRead::Failed;
    // NOTE: what is read is bounded by the size the open file has: a device
    // put at the name since it was looked at has none, so nothing is read
    // from it, however much it would give or however long it would wait.
    const int64_t size = std::max<int64_t>(file->size(), 0);
    const bool cut = uint64_t(size) > LargestDescriptionFile;
    const size_t wanted = cut ? LargestDescriptionFile : size_t(size);
    content.resize(wanted);
    size_t got = 0;
    while (got < wanted) {
        const size_t read = file->read(content.data() + got, wanted - got);
        if (read == 0)
            break;
        got += read;
    }
    if (file->failed()) {
        content.clear();
        return DescriptionFileRead::Failed;
    }
    content.resize(got);
    if (!cut)
        return DescriptionFileRead::Whole;
    // A line that runs past the bound is not seen.
    const size_t lineEnd = content.find_last_of("\r\n");
    content.resize(lineEnd == std::string::npos ? 0 : lineEnd + 1);
    return DescriptionFileRead::Cut;
}

size_t FoldedNameHash::operator()(std::string_view name) const
{
    // FNV-1a over the folded bytes.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(asciiLower(c));
        hash *= 1099511628211ull;
    }
    return size_t(hash);
}

bool FoldedNameEqual::operator()(std::string_view a, std::string_view b) const
{
    return sameDosName(a, b);
}

DescriptionIndex::DescriptionIndex(std::string content)
    : content_(std::make_unique<const std::string>(std::move(content)))
{
    forEachLine(*content_, [&](const DescriptionLine& line) {
        if (line.name.empty())
            return;
        const Line entry{line.name,
                         line.bytes.substr(line.textStart, line.textEnd - line.textStart)};
        const auto [at, added] = names_.try_emplace(line.name, Spellings{entry, {}});
        if (added)
            return;
        Spellings& spellings = at->second;
        if (spellings.first.name == line.name ||
            std::any_of(spellings.others.begin(), spellings.others.end(),
                        [&](const Line& other) { return other.name == line.name; }))
            return;
        spellings.others.push_back(entry);
    });
}

std::string_view DescriptionIndex::descriptionOf(std::string_view name) const
{
    const auto found = names_.find(name);
    if (found == names_.end())
        return {};
    const Line* line = &found->second.first;
    if (line->name != name) {
        for (const Line& other : found->second.others) {
            if (other.name == name) {
                line = &other;
                break;
            }
        }
    }
    std::string_view text = line->body;
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text.substr(0, text.find(DescriptionCtrlD));
}

std::string_view DescriptionCache::descriptionOf(DosDirectory& dos, const std::string& directory,
                                                 std::string_view name)
{
    auto found = directories_.find(directory);
    if (found == directories_.end()) {
        std::string content;
        const DescriptionFileRead read =
            readDescriptionFile(dos, directory + DescriptionFileName, content);
        if (read != DescriptionFileRead::Whole && read != DescriptionFileRead::Cut)
            content.clear();
        if (bytes_ + content.size() > LargestHeldDescriptions) {
            directories_.clear();
            bytes_ = 0;
        }
        bytes_ += content.size();
        found = directories_.emplace(directory, DescriptionIndex(std::move(content))).first;
    }
    return found->second.descriptionOf(name);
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
