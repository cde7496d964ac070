/*
 * Works on code page 932 text, where a trail byte can have the value of a letter or a backslash.
 * Looking up one position counts back from it, while whole-text passes carry a flag forward;
 * searching and case folding rest on these roles, and conversions go to the host layer.
 */
#include "platform/AnsiString.h"

#include "host/HostText.h"

#include <stdexcept>

bool IsTrailByte(std::string_view s, std::size_t i) noexcept
{
    // Pairs of lead values cancel out, so only an odd run leaves one to claim byte i. In 0x83 0x83
    // 0x41 the run before index 2 is 2, so 0x41 stands alone; before index 1 it is 1, a trail
    // byte.
    std::size_t run = 0;
    while (i > run && IsLeadByteValue(static_cast<unsigned char>(s[i - run - 1])))
        ++run;
    return (run % 2) == 1;
}

std::size_t LastDelimiter(std::string_view s, std::string_view delimiters) noexcept
{
    // In 0x95 0x5C the last byte equals a backslash but is a trail byte, so the scan passes over
    // it.
    for (std::size_t i = s.size(); i-- > 0;) {
        if (delimiters.find(s[i]) != std::string_view::npos && !IsTrailByte(s, i))
            return i;
    }
    return std::string_view::npos;
}

namespace {

// Walks s and calls f(byte, isTrail) for each byte, deciding the roles in
// one forward pass (equivalent to IsTrailByte for every position).
template <typename F>
void ForEachByteRole(std::string_view s, F&& f)
{
    bool nextIsTrail = false;
    for (char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (nextIsTrail) {
            f(c, true);
            nextIsTrail = false;
        } else {
            f(c, false);
            nextIsTrail = IsLeadByteValue(b);
        }
    }
}

char FoldAscii(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string FoldAnsiCase(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    ForEachByteRole(s, [&](char c, bool trail) { out.push_back(trail ? c : FoldAscii(c)); });
    return out;
}

bool SameTextAnsi(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    // Letters are never lead bytes, so while the texts agree so far their
    // byte roles agree too and a's roles decide for both.
    bool nextIsTrail = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i];
        const char y = b[i];
        // Trail bytes must match exactly: 0x83 0x41 and 0x83 0x61 are different characters, though
        // 0x41 and 0x61 alone fold together.
        if (nextIsTrail) {
            if (x != y)
                return false;
            nextIsTrail = false;
        } else {
            if (FoldAscii(x) != FoldAscii(y))
                return false;
            nextIsTrail = IsLeadByteValue(static_cast<unsigned char>(x));
        }
    }
    return true;
}

std::optional<AnsiString> Utf8ToAnsi(std::string_view utf8)
{
    return hostfile::Utf8ToCp932(utf8);
}

std::optional<std::string> AnsiToUtf8(std::string_view ansi)
{
    return hostfile::Cp932ToUtf8(ansi);
}

std::string AnsiToUtf8Lenient(std::string_view ansi)
{
    return hostfile::Cp932ToUtf8Lenient(ansi);
}

AnsiString Ansi(std::string_view utf8)
{
    auto converted = Utf8ToAnsi(utf8);
    if (!converted)
        throw std::invalid_argument("text has no Shift-JIS form");
    return *converted;
}
