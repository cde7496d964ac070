#pragma once
// Runtime routines: path texts, file tests, date-times and their text forms.

#include "platform/AnsiString.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

using TDateTime = double;   // days since 1899-12-30 00:00 local time

// Path texts (multi-byte aware; "\", "/" and ":" end a folder part).
AnsiString AdjustTrailingDelimiter(const AnsiString& path, bool include, char delimiter);
AnsiString ExtractFileName(const AnsiString& path);
// The folder part, up to and with the delimiter before the file name.
AnsiString ExtractFilePath(const AnsiString& path);
// "C:" of "C:\a\b", "\\server\share" of a UNC path; empty for any other path.
AnsiString ExtractFileDrive(const AnsiString& path);
AnsiString ChangeFileExt(const AnsiString& path, const AnsiString& extension);

// File tests on Windows paths, resolved through the drive table.
bool FileExists(const AnsiString& path);        // Windows path; a folder is not a file
bool DirectoryExists(const AnsiString& path);   // Windows path

// The current local date and time, through the installed clock.
TDateTime Now();

// Local date-time of a moment given as seconds (and nanoseconds) since the epoch.
TDateTime DateTimeFromUnix(std::time_t seconds, long nanoseconds = 0);

// The decimal separator of the user's locale (LC_NUMERIC of the
// environment), "." where it gives none. Tests may set it.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// General format with 15 significant digits, the way settings files hold
// floating-point numbers (38353.5, 0.25, 1.5E-5, 2E15).
AnsiString FloatToStr(double value);

// The reading side: optional blanks and sign, digits with the locale's
// separator (or "."), optional exponent, optional blanks. Nothing for any
// other text or a value that does not fit a double.
std::optional<double> TextToFloat(std::string_view text);

// Optional leading blanks, optional sign, decimal digits or hexadecimal
// digits after "$", "0x" or "0X". Nothing for other text or outside 32 bits.
std::optional<std::int32_t> TextToInt(std::string_view text);
