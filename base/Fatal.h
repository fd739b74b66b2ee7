// base/Fatal.h
// The numbered fatal errors and the one way every part of the program ends
// a run with one.
#pragma once

#include "base/Bytes.h"

#include <cstddef>
#include <cstdint>

enum FatalCode : uint16_t {
    FatalFileNotFound = 201,
    FatalNoMemory = 203,
    FatalModeUnavailable = 204,
    FatalNeedHiColor = 205,
};

/// What the reporter asks of the graphics output before it prints: leave any
/// graphics mode (the run's Video implements it).
class GraphicsOwner {
public:
    virtual void leaveGraphics() = 0;

protected:
    GraphicsOwner() = default;
    ~GraphicsOwner() = default;
    GraphicsOwner(const GraphicsOwner&) = default;
    GraphicsOwner& operator=(const GraphicsOwner&) = default;
};

/// Ends the run with a numbered fatal error. The run's reporter implements it;
/// the parts that only need to fail or allocate see nothing more.
class FatalReporter {
public:
    /// Shows "Fatal Error: " and the message (or the code's own text,
    /// formatted with module and line) and ends the program with the code's
    /// low 8 bits as status. Needs no memory of the heap.
    [[noreturn]] virtual void raise(uint16_t code, const char* module, uint16_t line,
                                    const char* message = nullptr) = 0;

    /// Zeroed heap storage of `bytes` bytes; fatal error 203 naming the module
    /// and line when it cannot be had or exceeds 256 MiB.
    Bytes allocate(size_t bytes, const char* module, uint16_t line);

protected:
    FatalReporter() = default;
    ~FatalReporter() = default;
    FatalReporter(const FatalReporter&) = default;
    FatalReporter& operator=(const FatalReporter&) = default;
};
