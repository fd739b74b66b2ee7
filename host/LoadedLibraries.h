// host/LoadedLibraries.h
// The window and audio library (SDL2) and the terminal-graphics library
// (libchafa), loaded when the run first calls one of their functions.
#pragma once

namespace host {

/// Loads SDL2 unless that was tried before; false when it cannot be loaded
/// (said once on standard error), and then SDL's functions answer as failures.
bool sdlLoaded();
/// The same for libchafa; false also in a build without it.
bool chafaLoaded();

} // namespace host
