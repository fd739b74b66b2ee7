// text/ErrorReporter.h
// Numbered fatal errors: back to a readable text screen, the message, the exit.
#pragma once

#include "base/Fatal.h"
#include "pc/Pc.h"

#include <cstdint>

class TextConsole;

/// The fatal message of `code` ("Fatal Error: " and the code's own text,
/// formatted with module and line) as plain text on standard error, for an
/// end that no console can show. Needs no memory of the heap.
void printFatalPlainly(uint16_t code, const char* module, uint16_t line);

/// The one reporter of a run. Until a console is attached it prints its texts
/// plainly on standard error.
class ErrorReporter final : public FatalReporter {
public:
    explicit ErrorReporter(pc::Process& process) : process_(process) {}

    void attachConsole(TextConsole* console) { console_ = console; }
    void attachGraphics(GraphicsOwner* graphics) { graphics_ = graphics; }

    /// Leaves graphics, restores the saved text screen, prints "Fatal Error: "
    /// and the message (or the code's own text, formatted with module and
    /// line) and ends the program with the code's low 8 bits as status.
    /// Needs no memory of the heap.
    [[noreturn]] void raise(uint16_t code, const char* module, uint16_t line,
                            const char* message = nullptr) override;

private:
    pc::Process& process_;
    TextConsole* console_ = nullptr;
    GraphicsOwner* graphics_ = nullptr;
};
