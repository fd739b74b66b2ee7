// base/Fatal.cpp
// The allocation helper every module uses: zeroed bytes or fatal error 203.
#include "base/Fatal.h"

#include <new>

Bytes FatalReporter::allocate(size_t bytes, const char* module, uint16_t line)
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
