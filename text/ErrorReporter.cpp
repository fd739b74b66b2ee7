// text/ErrorReporter.cpp
// Fatal errors: leave graphics, put the saved text screen back, print the
// numbered message and end the program with the error number as status.
#include "text/ErrorReporter.h"

#include "text/TextConsole.h"

#include <cstdio>
#include <new>
#include <string>

namespace {

constexpr uint8_t LeadAttribute = 0x8C;
constexpr uint8_t TextAttribute = 0x07;
constexpr char Lead[] = "\nFatal Error: ";

/// The code's own text; 203 and the fallback name the module and the line.
std::string codeText(uint8_t code, const char* module, uint16_t line)
{
    const char* format = nullptr;
    switch (code) {
    case uint8_t(FatalFileNotFound):
        return "File not found!\n";
    case uint8_t(FatalModeUnavailable):
        return "The video mode you requsted is not available!\n";
    case uint8_t(FatalNeedHiColor):
        return "You must be a HICOLOR mode!\n";
    case uint8_t(FatalNoMemory):
        format = "Memory Allocation Error in Module %s, Line %d\n\n"
                 "             This is caused by Quarvix attempting to allocate\n"
                 "             work space for its variables. Try freeing more\n"
                 "             DOS memory.\n";
        break;
    default:
        format = "Unknown Error in Module %s, Line %d\n";
        break;
    }
    // NOTE: an absent module prints as an empty name.
    const char* name = module ? module : "";
    const int length = std::snprintf(nullptr, 0, format, name, int(line));
    std::string text(size_t(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, name, int(line));
    return text;
}

} // namespace

void ErrorReporter::raise(uint16_t code, const char* module, uint16_t line, const char* message)
{
    const uint8_t status = uint8_t(code);
    if (graphics_)
        graphics_->leaveGraphics();
    const std::string text = message ? std::string(message) : codeText(status, module, line);
    if (!console_) {
        // NOTE: nothing to restore or print on yet: the same texts go plainly
        // to standard error.
        std::fputs(Lead, stderr);
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        process_.exit(status);
    }
    console_->restoreScreen();
    console_->setCenterWidth(0);
    console_->writeStringAttr(LeadAttribute, Lead);
    console_->writeStringAttr(TextAttribute, text);
    process_.exit(status);
}

Bytes ErrorReporter::allocate(size_t bytes, const char* module, uint16_t line)
{
    // NOTE: no buffer of this program comes near this size; a request beyond
    // it (a size taken from a damaged file) is refused as out of memory
    // without asking the heap.
    constexpr size_t LargestBlock = size_t(256) << 20;
    if (bytes > LargestBlock)
        raise(FatalNoMemory, module, line);
    Bytes block(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]());
    if (!block)
        raise(FatalNoMemory, module, line);
    return block;
}
