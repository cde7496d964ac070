#pragma once
// Paths of the host's own file system. The program's files hold Windows
// paths (ANSI text such as "C:\Program Files\Pelmor\a.prj"); where such a
// file lies on this system is a host path, a type of its own, so that the
// compiler refuses one where the other is meant. A Windows path becomes a
// host path only through the resolver (platform/PathResolver.h), and a host
// path is only ever text again where it leaves the program (a message, a
// widget, a test).

#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace hostfile {

class THostPath {
public:
    THostPath() = default;
    // The system's own spelling of a path: its bytes (UTF-8 as a rule).
    explicit THostPath(std::string text) : text_(std::move(text)) {}

    const std::string& Text() const noexcept { return text_; }
    const char* CStr() const noexcept { return text_.c_str(); }
    bool Empty() const noexcept { return text_.empty(); }

    // The folder that holds it: "." for a bare name, the root for the root.
    THostPath Folder() const;
    // Its last name: all of it for a bare name.
    std::string Name() const;
    // name inside this folder, without a doubled separator at the root.
    THostPath Join(std::string_view name) const;
    // Whether it is the root of the whole file system, which has no folder.
    bool IsRoot() const;
    // The separator that Join puts between names: one spelling of a path,
    // so that paths compare equal where they name the same entry.
    static char Separator() noexcept;

    friend bool operator==(const THostPath&, const THostPath&) = default;
    friend auto operator<=>(const THostPath&, const THostPath&) = default;

private:
    std::string text_;
};

// A host name (UTF-8) cut to at most room bytes, never inside a character.
std::string CutName(std::string name, std::size_t room);

} // namespace hostfile

// Deliberately not noexcept, as std::hash<std::string> is not: libstdc++
// then keeps each node's hash, so a lookup does not hash every path it
// passes again.
template <>
struct std::hash<hostfile::THostPath> {
    std::size_t operator()(const hostfile::THostPath& path) const
    {
        return std::hash<std::string>()(path.Text());
    }
};
