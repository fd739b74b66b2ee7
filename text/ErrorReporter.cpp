// text/ErrorReporter.cpp
// Fatal errors.
#include "text/ErrorReporter.h"

#include "text/TextConsole.h"

#include <new>

void ErrorReporter::raise(uint16_t code, const char*, uint16_t, const char*)
{
    // FIXME: the messages are not printed yet.
    if (graphics_)
        graphics_->leaveGraphics();
    process_.exit(uint8_t(code));
}

Bytes ErrorReporter::allocate(size_t bytes, const char* module, uint16_t line)
{
    Bytes block(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]());
    if (!block)
        raise(FatalNoMemory, module, line);
    return block;
}
