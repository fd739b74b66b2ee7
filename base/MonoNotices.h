// base/MonoNotices.h
// Where the parts below the text console leave progress messages.
#pragma once

#include <string_view>

/// Shows short progress messages (the palette steps) on the monochrome
/// screen, when the machine has one; the run's console implements it.
class MonoNotices {
public:
    /// Writes `message` on the monochrome screen; nothing without one.
    virtual void announce(std::string_view message) = 0;

protected:
    MonoNotices() = default;
    ~MonoNotices() = default;
    MonoNotices(const MonoNotices&) = default;
    MonoNotices& operator=(const MonoNotices&) = default;
};
