// text/ErrorReporter.h
// Numbered fatal errors: back to a readable text screen, the message, the exit.
#pragma once

#include "pc/Pc.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class TextConsole;

enum FatalCode : uint16_t {
    FatalFileNotFound = 201,
    FatalNoMemory = 203,
    FatalModeUnavailable = 204,
    FatalNeedHiColor = 205,
};

/// Storage from the heap, owned.
using Bytes = std::unique_ptr<uint8_t[]>;

/// What the reporter asks of the graphics output before it prints: leave any
/// graphics mode (the run's Video implements it).
class GraphicsOwner {
public:
    virtual void leaveGraphics() = 0;

protected:
    ~GraphicsOwner() = default;
};

/// The fatal message of `code` ("Fatal Error: " and the code's own text,
/// formatted with module and line) as plain text on standard error, for an
/// end that no console can show. Needs no memory of the heap.
void printFatalPlainly(uint16_t code, const char* module, uint16_t line);

/// The one reporter of a run. Until a console is attached it prints its texts
/// plainly on standard error.
class ErrorReporter {
public:
    explicit ErrorReporter(pc::Process& process) : process_(process) {}

    void attachConsole(TextConsole* console) { console_ = console; }
    void attachGraphics(GraphicsOwner* graphics) { graphics_ = graphics; }

    /// Leaves graphics, restores the saved text screen, prints "Fatal Error: "
    /// and the message (or the code's own text, formatted with module and
    /// line) and ends the program with the code's low 8 bits as status.
    /// Needs no memory of the heap.
    [[noreturn]] void raise(uint16_t code, const char* module, uint16_t line,
                            const char* message = nullptr);

    /// Zeroed heap storage of `bytes` bytes; fatal error 203 naming the module
    /// and line when it cannot be had or exceeds 256 MiB.
    Bytes allocate(size_t bytes, const char* module, uint16_t line);

private:
    pc::Process& process_;
    TextConsole* console_ = nullptr;
    GraphicsOwner* graphics_ = nullptr;
};
