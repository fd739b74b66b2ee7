// tests/support/HostFakes.h
// Stand-ins for what the host layer reads: an environment of given values
// and text-memory cells of given characters.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

/// An environment lookup that knows only `values`; other names are unset (null).
inline std::function<const char*(const char*)>
fakeEnvironment(const std::map<std::string, std::string>& values)
{
    return [values](const char* name) -> const char* {
        const auto found = values.find(name);
        return found == values.end() ? nullptr : found->second.c_str();
    };
}

/// Text-memory cells (character, attribute) holding `characters`, all in `attribute`.
inline std::vector<uint8_t> cellsOf(std::string_view characters, uint8_t attribute = 0x07)
{
    std::vector<uint8_t> cells;
    for (char c : characters) {
        cells.push_back(uint8_t(c));
        cells.push_back(attribute);
    }
    return cells;
}

} // namespace testing_support
