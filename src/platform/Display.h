#pragma once
// Whether the desktop the wizard's window would go to is there at all,
// judged from the environment before any GUI starts: without one, Qt's
// start-up aborts with advice to reinstall it.

#include <functional>

// The environment as a lookup: the value of a variable, or nullptr.
using TEnvironment = std::function<const char*(const char* name)>;

// False when the GUI could only start on X11 or Wayland (QT_QPA_PLATFORM
// unset, or naming only the xcb and wayland platforms) and neither DISPLAY
// nor WAYLAND_DISPLAY is set. Any other platform (offscreen, minimal, a
// frame buffer) needs neither. Empty values count as unset.
bool DisplayAvailable(const TEnvironment& environment);
bool DisplayAvailable();   // of this process's environment
