// base/Bytes.h
// Owned storage of bytes from the heap.
#pragma once

#include <cstdint>
#include <memory>

/// Storage from the heap, owned.
using Bytes = std::unique_ptr<uint8_t[]>;
