#pragma once
// Shift-JIS (code page 932) and UTF-8, converted the same on every system
// and whatever the system's own code page: the program's files are
// Shift-JIS, the host's names UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace hostfile {

// Strict: nothing when a byte or character has no counterpart.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
// Lenient: U+FFFD for each byte that does not convert.
std::string Cp932ToUtf8Lenient(std::string_view cp932);

} // namespace hostfile
