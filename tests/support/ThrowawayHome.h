#pragma once
// One throwaway home folder for the whole test process, so the desktop's
// trash (~/.local/share/Trash) of tests never touches the real one. It is
// set once and kept; the folder's content is cleared for each test that
// asks for it.

#include <string>

// Sets HOME to the throwaway folder (once), unsets XDG_DATA_HOME, empties the
// folder and returns its path.
const std::string& FreshThrowawayHome();
