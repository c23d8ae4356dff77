#pragma once
#include <string>

// With software rendering, loading Mesa's GL driver (and the shader compiler it links) is the
// longest single step of opening a window: about 30 ms of the dynamic loader's relocations.
// GlWindow starts loading it on a thread of its own before SDL's video connects to the display
// (for X11 about as long again: the input method's compose table, screen modes), so that SDL's
// GL library finds it loaded when the window is made.
namespace engine::GlDriverPreload {

// The driver file a window drawn in software loads: swrast_dri.so in the first folder of
// LIBGL_DRIVERS_PATH that has it, else in the "dri" folder beside the C library. Empty when
// there is none, or when a GPU's render node exists (its driver may be another file) and
// LIBGL_ALWAYS_SOFTWARE does not force software rendering.
std::string SoftwareDriverPath();

// Starts loading SoftwareDriverPath() on a thread of its own, once per process; nothing when
// it is empty. The thread only loads the library: it logs nothing and touches no other state.
void Start();

// Returns once the load started by Start is over (at once when none was started).
void Wait();

}  // namespace engine::GlDriverPreload
