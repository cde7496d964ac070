#include "host/HostText.h"

#include "host/win32/Win32.h"

#include <windows.h>

// Code page 932 by number, never CP_ACP: the files are Shift-JIS on an
// English Windows too.
namespace hostfile {

namespace {

constexpr UINT kShiftJis = 932;

} // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932)
{
    const auto wide = win32::WideFrom(kShiftJis, cp932);
    if (!wide)
        return std::nullopt;
    return win32::Utf8(*wide);
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8)
{
    const auto wide = win32::Wide(utf8);
    if (!wide)
        return std::nullopt;
    if (wide->empty())
        return std::string();
    const int size = static_cast<int>(wide->size());
    BOOL lossy = FALSE;
    const int length =
        ::WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide->data(), size, nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide->data(), size, bytes.data(), length, nullptr, &lossy);
    if (lossy)
        return std::nullopt;
    return bytes;
}

std::string Cp932ToUtf8Lenient(std::string_view cp932)
{
    if (auto whole = Cp932ToUtf8(cp932))
        return std::move(*whole);
    // Character by character: one that does not convert stands for its
    // first byte, and the next begins after it.
    std::string utf8;
    std::size_t at = 0;
    while (at < cp932.size()) {
        const auto byte = static_cast<unsigned char>(cp932[at]);
        const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        const std::size_t length = lead && at + 1 < cp932.size() ? 2 : 1;
        if (auto one = Cp932ToUtf8(cp932.substr(at, length))) {
            utf8 += *one;
            at += length;
        } else {
            utf8 += "\xEF\xBF\xBD";
            ++at;
        }
    }
    return utf8;
}

} // namespace hostfile
