#pragma once
// The desktop's trash: files moved there show in the file manager's trash
// and can be restored from it.

#include <string>

namespace trash {

// Moves a file or folder (a host path) to the freedesktop.org trash through
// GIO, which writes files/<name> and info/<name>.trashinfo. False when it
// could not go there; reason then says why, in the words GIO gives.
bool MoveToTrash(const std::string& hostPath, std::string* reason = nullptr);

} // namespace trash
