// base/AdapterKind.h
// The kinds of graphics board a mode is switched on through.
#pragma once

#include <cstdint>

enum AdapterKind : uint8_t {
    NoAdapter = 0,
    Tseng4000HiColor = 1,
    VesaBios = 2,
    Tseng4000 = 3,
};
