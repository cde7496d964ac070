#include "platform/Display.h"

#include <cstdlib>
#include <string_view>

namespace {

bool Set(const TEnvironment& environment, const char* name)
{
    const char* value = environment(name);
    return value && *value;
}

// The platforms that need a display server: X11's and Wayland's (wayland,
// wayland-egl, ...). A platform may carry options after a colon.
bool NeedsDisplayServer(std::string_view platform)
{
    platform = platform.substr(0, platform.find(':'));
    return platform == "xcb" || platform.substr(0, 7) == "wayland";
}

} // namespace

bool DisplayAvailable(const TEnvironment& environment)
{
    if (Set(environment, "DISPLAY") || Set(environment, "WAYLAND_DISPLAY"))
        return true;
    // Qt tries the platforms of the list in turn; its default here is xcb.
    const char* value = environment("QT_QPA_PLATFORM");
    std::string_view platforms = value && *value ? value : "xcb";
    while (true) {
        const std::size_t end = platforms.find(';');
        if (!NeedsDisplayServer(platforms.substr(0, end)))
            return true;
        if (end == std::string_view::npos)
            return false;
        platforms.remove_prefix(end + 1);
    }
}

bool DisplayAvailable()
{
    return DisplayAvailable([](const char* name) -> const char* { return std::getenv(name); });
}
