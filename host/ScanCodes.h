// host/ScanCodes.h
// The PC scan codes of the function, cursor and editing keys, which terminals
// and windows name rather than spell.
#pragma once

#include <cstdint>

namespace host {

/// The keys a terminal sends as sequences and a window as key codes.
enum class NamedKey : uint8_t {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Home,
    Up,
    PageUp,
    Left,
    Right,
    End,
    Down,
    PageDown,
    Insert,
    Delete,
};

/// The scan codes a key gives plain, with Shift, with Ctrl and with Alt.
struct ScanCodes {
    uint8_t plain, shift, ctrl, alt;
};

/// The scan codes of `key`.
ScanCodes scanCodesOf(NamedKey key);

} // namespace host
