// pc/TemporaryFiles.h
// The temporary files that exist right now, kept where a signal handler can
// remove them before the process dies.
#pragma once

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

/// Removes every recorded file. Async-signal-safe: only unlinkat(2) on what
/// add() prepared, no memory, no locks.
void removeAll();

} // namespace pc::temporaries
