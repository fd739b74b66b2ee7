// text/ErrorReporter.cpp
// Fatal errors: leave graphics, put the saved text screen back, print the
// numbered message and end the program with the error number as status.
#include "text/ErrorReporter.h"

#include "text/TextConsole.h"

#include <cstdio>

namespace {

constexpr uint8_t LeadAttribute = 0x8C;
constexpr uint8_t TextAttribute = 0x07;
constexpr char Lead[] = "\nFatal Error: ";

/// Room for the longest text a code formats (the memory message with its
/// module and line), as in the program's fixed message buffer.
constexpr size_t TextBufferSize = 300;

/// The code's own text in `buffer`; 203 and the fallback name the module and
/// the line. Needs no memory of the heap, so that it can report that there
/// is none.
const char* codeText(char (&buffer)[TextBufferSize], uint8_t code, const char* module,
                     uint16_t line)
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
    std::snprintf(buffer, sizeof buffer, format, module ? module : "", int(line));
    return buffer;
}

void printPlainly(const char* text)
{
    std::fputs(Lead, stderr);
    std::fputs(text, stderr);
    std::fflush(stderr);
}

} // namespace

void printFatalPlainly(uint16_t code, const char* module, uint16_t line)
{
    char buffer[TextBufferSize];
    printPlainly(codeText(buffer, uint8_t(code), module, line));
}

void ErrorReporter::raise(uint16_t code, const char* module, uint16_t line, const char* message)
{
    const uint8_t status = uint8_t(code);
    if (graphics_)
        graphics_->leaveGraphics();
    char buffer[TextBufferSize];
    const char* text = message ? message : codeText(buffer, status, module, line);
    if (!console_) {
        // NOTE: nothing to restore or print on yet: the same texts go plainly
        // to standard error.
        printPlainly(text);
        process_.exit(status);
    }
    console_->restoreScreen();
    console_->setCenterWidth(0);
    console_->writeStringAttr(LeadAttribute, Lead);
    console_->writeStringAttr(TextAttribute, text);
    process_.exit(status);
}
