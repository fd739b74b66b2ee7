// driver/Options.cpp
// The command-line parser: the file specification, the slash options and
// their long spellings.
#include "driver/Options.h"

#include "base/Ascii.h"

#include <utility>

namespace {

/// The first character of a value; NUL for an empty one, as the terminated
/// text it is taken from would give.
char firstOf(std::string_view value)
{
    return value.empty() ? '\0' : value[0];
}

/// A flag option that is on bare and, with a value, on only for "+".
uint8_t plusFlag(const std::optional<std::string_view>& value)
{
    return !value || firstOf(*value) == '+' ? 1 : 0;
}

int16_t modeNumber(char digit)
{
    if (digit >= '0' && digit <= '9')
        return int16_t(digit - '0');
    if (digit >= 'A' && digit <= 'E')
        return int16_t(digit - 'A' + 10);
    return 4;
}

/// Sets what one option word (upper-cased, without its prefix) asks for.
void applyOption(Options& options, std::string_view word)
{
    const std::optional<std::string_view> value = optionValue(word);
    // Each key is compared with the word's first characters only, so that any
    // longer word beginning with a key matches it; the first match decides.
    const auto is = [word](std::string_view key) { return word.substr(0, key.size()) == key; };

    if (is("INFO")) {
        options.info = plusFlag(value);
    } else if (is("SOUN")) {
        options.sound = plusFlag(value);
    } else if (is("CLS")) {
        options.clearScreen = plusFlag(value);
    } else if (is("MONO")) {
        options.monoInfo = value && firstOf(*value) == '-' ? 0 : 1;
    } else if (is("CONV")) {
        options.convert = plusFlag(value);
    } else if (is("4DOS")) {
        if (plusFlag(value)) {
            options.describe = 1;
            options.info = 1;
            options.pause = 0;
        } else {
            options.describe = 0;
        }
    } else if (is("PAUS")) {
        options.pause = plusFlag(value);
    } else if (is("COMP")) {
        options.rle = value && value->substr(0, 3) == "NON" ? 0 : 1;
    } else if (is("MODE")) {
        options.mode = value ? modeNumber(firstOf(*value)) : 4;
    } else if (is("COLO")) {
        options.colors = value && firstOf(*value) == '2' ? 256 : -1;
    } else if (is("PALN")) {
        options.paletteNumber = value ? uint8_t(firstOf(*value) - '0') : 0;
    } else if (is("PALF")) {
        // NOTE: /PALF without a value names no palette file.
        options.paletteFile = value ? std::string(*value) : std::string();
    } else if (!word.empty() && (word[0] == 'H' || word[0] == '?')) {
        options.help = 1;
    }
}

/// The long spelling of a slash option. A flag takes "--name", "--name=value"
/// and "--no-name"; an option with a value takes "--name=value" only.
struct LongOption {
    std::string_view name;  ///< after "--"
    std::string_view word;  ///< the slash option's word, without its prefix
    std::string_view value; ///< what the help shows as its value; empty for a flag
};

constexpr LongOption LongOptions[] = {
    {"4dos", "4DOS", ""},
    {"cls", "CLS", ""},
    {"colors", "COLORS", "< 256 | 32768 >"},
    {"comp", "COMP", "< rle | none >"},
    {"conv", "CONV", ""},
    {"info", "INFO", ""},
    {"mode", "MODE", "<x>"},
    {"mono", "MONO", ""},
    {"palf", "PALF", "<file>"},
    {"paln", "PALN", "< 0 | 1 | 2 >"},
    {"pause", "PAUSE", ""},
    {"sound", "SOUND", ""},
};

/// A word as typed, for a message: bytes that would move the cursor or start
/// a terminal's escape sequence are written as \xNN.
std::string shownSafely(std::string_view word)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : word) {
        const auto byte = uint8_t(c);
        if (byte < 0x20 || byte == 0x7F)
            shown += std::string("\\x") + Digits[byte >> 4] + Digits[byte & 15];
        else
            shown += c;
    }
    return shown;
}

void setError(Options& options, std::string error)
{
    if (options.commandLineError.empty())
        options.commandLineError = std::move(error);
}

/// Sets what a word that begins with "--" asks for, as its slash option
/// would; any other such word is the command line's error.
void applyLongOption(Options& options, std::string_view argument)
{
    const std::string_view body = argument.substr(2);
    const size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const bool valued = equals != std::string_view::npos;
    for (const LongOption& option : LongOptions) {
        const std::string word(option.word);
        if (name == option.name) {
            if (!option.value.empty() && !valued) {
                setError(options, "option '--" + std::string(name) + "' needs a value, as in --" +
                                      std::string(name) + "=" + std::string(option.value));
            } else {
                applyOption(options,
                            valued ? word + ":" + asciiUpper(body.substr(equals + 1)) : word);
            }
            return;
        }
        if (option.value.empty() && !valued && name.substr(0, 3) == "no-" &&
            name.substr(3) == option.name) {
            applyOption(options, word + ":-");
            return;
        }
    }
    setError(options, "unknown option '" + shownSafely(argument) + "'");
}

/// True for a word that begins with "/" but is an absolute path: a second
/// "/" comes before any ":" (no option is spelled so, while "/PALF:/x.pal"
/// still is one), or the word names an existing file or folder.
bool isAbsolutePath(std::string_view argument, const PathExists& exists)
{
    if (argument.empty() || argument[0] != '/')
        return false;
    if (argument.find('/', 1) < argument.find(':'))
        return true;
    return exists && exists(argument);
}

} // namespace

void parseCommandLine(Options& options, std::span<const std::string> arguments,
                      const PathExists& exists)
{
    bool optionsEnded = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || (argument[0] != '/' && argument[0] != '-') ||
            isAbsolutePath(argument, exists)) {
            if (!argument.empty())
                options.fileSpecs.push_back(asciiUpper(argument));
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help") {
            options.help = 1;
            options.longHelp = 1;
            continue;
        }
        if (argument == "--version") {
            options.version = 1;
            continue;
        }
        if (argument.substr(0, 2) == "--") {
            applyLongOption(options, argument);
            continue;
        }
        const std::string word = asciiUpper(std::string_view(argument).substr(1));
        applyOption(options, word);
    }
}

std::vector<LongSpelling> longSpellings()
{
    std::vector<LongSpelling> spellings;
    for (const LongOption& option : LongOptions) {
        const std::string name(option.name);
        const std::string word(option.word);
        LongSpelling entry{"--" + name, "/" + word};
        if (option.value.empty()) {
            entry.spelling.append(", --no-").append(name);
            entry.meaning.append(", /").append(word).append(":-");
        } else {
            entry.spelling.append("=").append(option.value);
            entry.meaning.append(":").append(asciiUpper(option.value));
        }
        spellings.push_back(std::move(entry));
    }
    spellings.push_back({"--help", "this screen"});
    spellings.push_back({"--version", "the version and the build date on one line"});
    spellings.push_back({"--", "every later word is a file specification"});
    return spellings;
}

std::string commandLineErrorText(const Options& options)
{
    if (options.commandLineError.empty())
        return {};
    return "quarvix: " + options.commandLineError +
           "\nTry 'quarvix --help' for the options and their long spellings.\n";
}

std::optional<std::string_view> optionValue(std::string_view word)
{
    const size_t colon = word.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    return word.substr(colon + 1);
}
