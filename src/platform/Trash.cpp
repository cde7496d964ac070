#include "platform/Trash.h"

#include <gio/gio.h>

namespace trash {

// GIO, not QFile::moveToTrash: Qt 6.4 was seen to create files/ and info/
// in the current folder when ~/.local/share was missing. GIO creates the
// trash folder with its parents and picks a free name inside it.
bool MoveToTrash(const std::string& hostPath, std::string* reason)
{
    GFile* file = g_file_new_for_path(hostPath.c_str());
    GError* error = nullptr;
    const bool moved = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (error) {
        if (reason)
            *reason = error->message ? error->message : "";
        g_error_free(error);
    }
    return moved;
}

} // namespace trash
