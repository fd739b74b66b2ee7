// pc/TemporaryFiles.h
// The temporary files that exist right now, kept where a signal handler can
// remove them before the process dies.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

namespace pc::temporaries {

/// Records a temporary file of the host, `name` inside the directory that
/// the descriptor `directory` (opened with O_PATH, now owned by the list)
/// stands for, so that removeAll() can take it away. Returns its slot, or -1
/// when the list is full (the descriptor is then closed, and the file is
/// removed only by the program's own clean-up).
int add(int directory, const std::string& name);

/// Forgets a slot: the file has been renamed, removed, or is to stay.
void drop(int slot);

/// Holds back every signal while it lives, so that a temporary is never made
/// without being on the list that the signal handler clears.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

/// A word for a temporary's name that another user cannot foresee: the
/// kernel's randomness, or the clock and the process where it has none.
uint32_t unforeseeableWord();

/// Removes every recorded file. Async-signal-safe: only unlinkat(2) on what
/// add() prepared, no memory, no locks.
void removeAll();

} // namespace pc::temporaries
