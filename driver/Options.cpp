// driver/Options.cpp
// The command-line parser.
#include "driver/Options.h"

void parseCommandLine(Options& options, std::span<const std::string> arguments)
{
    // FIXME: only the file specification is taken so far.
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].empty() && arguments[i][0] != '/' && arguments[i][0] != '-')
            options.fileSpec = arguments[i];
    }
}

std::optional<std::string_view> optionValue(std::string_view word)
{
    const size_t colon = word.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    return word.substr(colon + 1);
}
