/*
 * Takes path texts apart, asks the disk what a path names, and converts numbers to and from text.
 * The path functions work on bytes and leave the disk alone; the file tests go through
 * StatusOfHost. FloatToStr and TextToFloat share one decimal separator, held in a static variable
 * that TScopedDecimalSeparator overrides for its lifetime. TextToFloat and TextToInt return
 * nothing for bad text instead of throwing.
 */
#include "platform/SysUtils.h"

#include "host/HostLocale.h"

#include "platform/Clock.h"
#include "platform/PathResolver.h"

#include <clocale>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

AnsiString AdjustTrailingDelimiter(const AnsiString& path, bool include, char delimiter)
{
    // The last byte of a double-byte character can have the value of a backslash, so a matching
    // byte counts only when it is not a trail byte.
    const bool endsWithDelimiter =
        !path.empty() && path.back() == delimiter && !IsTrailByte(path, path.size() - 1);
    if (endsWithDelimiter)
        return include ? path : path.substr(0, path.size() - 1);
    return include ? path + delimiter : path;
}

// Windows takes "/" as a separator too, so a name such as "a/../../b.prj"
// must not reach past its folder.
AnsiString ExtractFileName(const AnsiString& path)
{
    const std::size_t i = LastDelimiter(path, "\\/:");
    return i == std::string_view::npos ? path : path.substr(i + 1);
}

AnsiString ExtractFilePath(const AnsiString& path)
{
    return path.substr(0, path.size() - ExtractFileName(path).size());
}

AnsiString ExtractFileDrive(const AnsiString& path)
{
    const auto isDelimiter = [&](std::size_t i) { return (path[i] == '\\' || path[i] == '/') && !IsTrailByte(path, i); };
    // Setting bit 0x20 folds A to Z onto a to z, so one range test covers both cases.
    const char letter = static_cast<char>(path.empty() ? 0 : path[0] | 0x20);
    if (path.size() >= 2 && path[1] == ':' && letter >= 'a' && letter <= 'z')
        return path.substr(0, 2);
    // A UNC path's drive is its server and share.
    if (path.size() >= 2 && isDelimiter(0) && isDelimiter(1)) {
        // The second delimiter after the leading pair ends the share: "\\server\share\a" gives
        // "\\server\share". With fewer, the whole path is the drive.
        int delimiters = 0;
        for (std::size_t i = 2; i < path.size(); ++i)
            if (isDelimiter(i) && ++delimiters == 2)
                return path.substr(0, i);
        return path;
    }
    return AnsiString();
}

AnsiString ChangeFileExt(const AnsiString& path, const AnsiString& extension)
{
    // Folder delimiters are searched along with the dot, so a dot in a folder name is not taken
    // for an extension: "a.b\c" with ".txt" becomes "a.b\c.txt".
    const std::size_t i = LastDelimiter(path, ".\\/:");
    if (i != std::string_view::npos && path[i] == '.')
        return path.substr(0, i) + extension;
    return path + extension;
}

namespace {

TPathStatus StatusOfHost(const std::optional<hostfile::THostPath>& host)
{
    // A path with no host path and one whose status cannot be read both come back as Missing.
    if (!host)
        return {};
    const auto status = hostfile::StatusOf(*host);
    if (!status)
        return {};
    const TPathKind kind = status->kind == hostfile::TFileKind::File     ? TPathKind::File
                           : status->kind == hostfile::TFileKind::Folder ? TPathKind::Folder
                                                                         : TPathKind::Other;
    return {kind, status->identity};
}

} // namespace

bool FileExists(const AnsiString& path)
{
    return PathStatus(path).kind == TPathKind::File;
}

bool DirectoryExists(const AnsiString& path)
{
    return PathStatus(path).kind == TPathKind::Folder;
}

TPathStatus PathStatus(const AnsiString& path)
{
    return StatusOfHost(winpath::HostPathOf(path));
}

TPathStatus PathStatus(const AnsiString& path, winpath::TPathResolver& resolver)
{
    return StatusOfHost(resolver.HostPath(path));
}

TDateTime Now()
{
    return CurrentClock().Now();
}

namespace {

char& DecimalSeparatorSetting()
{
    // Read from the locale on the first call only; the reference lets an override change the value
    // in place.
    static char separator = hostfile::LocaleDecimalSeparator();
    return separator;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

char DecimalSeparator()
{
    return DecimalSeparatorSetting();
}

TScopedDecimalSeparator::TScopedDecimalSeparator(char separator) : override_(DecimalSeparatorSetting(), separator) {}

AnsiString FloatToStr(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Catches negative zero too, which would otherwise print its sign.
    if (value == 0)
        return "0";

    // Round to 15 significant digits first; the notation follows the
    // rounded exponent.
    char buf[64];
    // One digit before the point and 14 after it make 15. Rounding can raise the exponent:
    // 999999999999999.9 becomes 1.00000000000000e+15 and so prints as 1E15.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const char* p = buf;
    std::string sign;
    if (*p == '-') {
        sign = "-";
        ++p;
    }
    std::string digits;
    // Only digits are kept, so the separator that snprintf writes does not matter.
    for (; *p && *p != 'e'; ++p)
        if (IsDigit(*p))
            digits.push_back(*p);
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const char sep = DecimalSeparator();
    std::string out = sign;
    // Plain notation covers exponents -4 to 14. 38353.5 has digits 383535 and exponent 4, so five
    // digits go before the separator; 0.25 has digits 25 and exponent -1, so no zeros follow it.
    if (exponent >= -4 && exponent < 15) {
        if (exponent >= 0) {
            const auto intLen = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= intLen) {
                out += digits + std::string(intLen - digits.size(), '0');
            } else {
                out += digits.substr(0, intLen);
                out += sep;
                out += digits.substr(intLen);
            }
        } else {
            out += '0';
            out += sep;
            out += std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += sep;
            out += digits.substr(1);
        }
        out += 'E';
        if (exponent < 0)
            out += '-';
        out += std::to_string(std::abs(exponent));
    }
    return out;
}

std::optional<double> TextToFloat(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);

    // Rebuild the number in the form that from_chars reads, checking the
    // syntax on the way. Files written under a locale with "." stay
    // readable under one with another separator.
    const char sep = DecimalSeparator();
    std::string normal;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        // from_chars takes no leading plus sign, so only a minus is copied.
        if (text[i] == '-')
            normal.push_back('-');
        ++i;
    }
    std::size_t mantissaDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits)
        normal.push_back(text[i]);
    if (i < text.size() && (text[i] == sep || text[i] == '.')) {
        normal.push_back('.');
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++mantissaDigits)
            normal.push_back(text[i]);
    }
    // Refuses empty text, a lone sign and a lone separator, but ".5" and "5." pass.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        normal.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            normal.push_back(text[i++]);
        std::size_t exponentDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i, ++exponentDigits)
            normal.push_back(text[i]);
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;

    double value = 0;
    const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // from_chars reports a value out of range, so "1e999" gives nothing rather than infinity.
    if (ec != std::errc() || end != normal.data() + normal.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> TextToInt(std::string_view text)
{
    std::size_t i = 0;
    // Only leading blanks are skipped; a trailing one reaches the digit loop and makes the text
    // invalid, unlike in TextToFloat.
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // No digits after the sign or prefix, as in "-" or "0x".
    if (i == text.size())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (IsDigit(c))
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Checked after each digit, so magnitude is at most 32 bits wide before the next
        // multiplication and cannot overflow its 64 bits, however long the text.
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (base == 16) {
        // Hexadecimal digits give the 32-bit pattern, so $FFFFFFFF is -1.
        auto pattern = static_cast<std::uint32_t>(magnitude);
        // Negation wraps modulo 2^32: "-$1" gives the pattern FFFFFFFF, which is -1.
        if (negative)
            pattern = 0u - pattern;
        return static_cast<std::int32_t>(pattern);
    }
    // Widened before negating, so that -2147483648 passes while 2147483648 is refused.
    const long long signedValue = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(signedValue);
}
