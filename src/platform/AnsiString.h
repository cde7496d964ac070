#pragma once
// Texts inside the program are bytes in the ANSI code page, which is
// Shift-JIS (Windows code page 932). Lengths and limits count those bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

using AnsiString = std::string;                 // bytes in code page 932

// Lead bytes of a double-byte character in code page 932.
constexpr bool IsLeadByteValue(unsigned char b) noexcept
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// True when byte i of s is the second byte of a double-byte character:
// the run of lead-byte values just before it is odd. This single rule is
// what every multi-byte aware scan of the program relies on.
bool IsTrailByte(std::string_view s, std::size_t i) noexcept;

// Index of the last byte of s that is one of delimiters and is not the
// second byte of a double-byte character; npos when there is none.
// The delimiters must be single-byte (ASCII) characters.
std::size_t LastDelimiter(std::string_view s, std::string_view delimiters) noexcept;

// Compares two texts without regard to the case of the ASCII letters A-Z,
// never folding the second byte of a double-byte character.
bool SameTextAnsi(std::string_view a, std::string_view b) noexcept;

// The folded form that SameTextAnsi compares: usable as a hash key.
std::string FoldAnsiCase(std::string_view s);

// Conversions through iconv ("CP932"). The strict forms give nothing for
// bytes that do not convert; the lenient one puts U+FFFD in their place.
std::optional<AnsiString> Utf8ToAnsi(std::string_view utf8);
std::optional<std::string> AnsiToUtf8(std::string_view ansi);
std::string AnsiToUtf8Lenient(std::string_view ansi);

// A text of the program, written in the source as UTF-8, in ANSI bytes.
// Throws std::invalid_argument when the text has no Shift-JIS form.
AnsiString Ansi(std::string_view utf8);
