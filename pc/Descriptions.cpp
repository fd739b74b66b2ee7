// pc/Descriptions.cpp
// Reading the lines of a DESCRIPT.ION file.
#include "pc/Descriptions.h"

#include "pc/HostFileSystem.h"

namespace pc {

namespace {

// Cuts description bytes into lines that keep their own bytes, then picks the line for one name.
// descriptionOf parses the whole content on each call and relies on textStart and textEnd being
// offsets into that line's bytes. Both functions return copies, so no result refers to the
// caller's buffer.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<DescriptionLine> parseDescriptions(std::string_view content)
{
    if (const size_t eof = content.find(DescriptionCtrlZ); eof != std::string_view::npos)
        content = content.substr(0, eof);
    std::vector<DescriptionLine> lines;
    size_t at = 0;
    while (at < content.size()) {
        size_t end = content.find_first_of("\r\n", at);
        size_t next = 0;
        if (end == std::string_view::npos) {
            end = next = content.size();
        } else {
            next = end + 1;
            // CR LF is one line end; without this the LF would add a line with an empty name.
            if (content[end] == '\r' && next < content.size() && content[next] == '\n')
                ++next;
        }
        DescriptionLine line;
        line.bytes = content.substr(at, next - at);
        line.textEnd = end - at;
        const std::string_view rest(line.bytes.data(), line.textEnd);
        if (!rest.empty() && rest.front() == '"') {
            const size_t close = rest.find('"', 1);
            line.name = std::string(rest.substr(1, close == rest.npos ? rest.npos : close - 1));
            // In "b c" y the closing quote is at 4, so the name is 3 bytes long and the text
            // starts at 5. An unclosed quote leaves no text.
            line.textStart = close == rest.npos ? rest.size() : close + 1;
        } else {
            size_t nameEnd = 0;
            while (nameEnd < rest.size() && !isBlank(rest[nameEnd]))
                ++nameEnd;
            line.name = std::string(rest.substr(0, nameEnd));
            line.textStart = nameEnd;
        }
        lines.push_back(std::move(line));
        at = next;
    }
    return lines;
}

std::string descriptionOf(std::string_view content, std::string_view name)
{
    const std::vector<DescriptionLine> lines = parseDescriptions(content);
    const DescriptionLine* found = nullptr;
    for (const DescriptionLine& line : lines) {
        if (line.name == name) {
            found = &line;
            break;
        }
        // A case-blind match is only remembered, since an exact one further down still wins.
        if (!found && HostFileSystem::sameName(line.name, name))
            found = &line;
    }
    // A line that is empty or starts with a blank has an empty name, which an empty request would
    // match.
    if (!found || found->name.empty())
        return {};
    std::string_view text(found->bytes);
    text = text.substr(found->textStart, found->textEnd - found->textStart);
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return std::string(text.substr(0, text.find(DescriptionCtrlD)));
}

} // namespace pc
