/*
 * Checks when a display counts as available, given only environment variables. Each case holds its
 * variables in a map, and a lookup function over that map takes the place of the real environment,
 * so the result doesn't depend on the machine running the tests.
 */
#include "platform/Display.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace {

struct TDisplayCase {
    const char* name;
    std::map<std::string, std::string> environment;
    bool available;
};

void PrintTo(const TDisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

class Display : public testing::TestWithParam<TDisplayCase> {};

TEST_P(Display, IsMissingOnlyWhenTheGuiNeedsADisplayServerAndNoneIsNamed)
{
    const TDisplayCase& c = GetParam();
    // Gives null for an unset variable, as getenv does, so unset and empty remain separate inputs.
    // The returned pointer stays valid because the map outlives the call.
    const auto lookup = [&](const char* name) -> const char* {
        const auto it = c.environment.find(name);
        return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(DisplayAvailable(lookup), c.available);
}

// Empty values count like unset ones. In a list of platforms one that needs no server is enough:
// "xcb;offscreen" passes with no display named, while "wayland;xcb" does not.
INSTANTIATE_TEST_SUITE_P(
    Environments, Display,
    testing::Values(TDisplayCase {"Nothing", {}, false},
                    TDisplayCase {"EmptyValues", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}},
                                  false},
                    TDisplayCase {"X11", {{"DISPLAY", ":0"}}, true},
                    TDisplayCase {"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
                    TDisplayCase {"XcbAsked", {{"QT_QPA_PLATFORM", "xcb"}}, false},
                    TDisplayCase {"XcbWithOptions", {{"QT_QPA_PLATFORM", "xcb:dpi=96"}}, false},
                    TDisplayCase {"WaylandAsked", {{"QT_QPA_PLATFORM", "wayland-egl"}}, false},
                    TDisplayCase {"WaylandThenXcb", {{"QT_QPA_PLATFORM", "wayland;xcb"}}, false},
                    TDisplayCase {"XcbWithItsDisplay", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":99"}}, true},
                    TDisplayCase {"Offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
                    TDisplayCase {"Minimal", {{"QT_QPA_PLATFORM", "minimal"}}, true},
                    TDisplayCase {"XcbElseOffscreen", {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, true}),
    [](const auto& named) { return std::string(named.param.name); });

} // namespace
