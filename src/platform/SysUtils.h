#pragma once
// Runtime routines: path texts, file tests, date-times and their text forms.

#include "host/HostStatus.h"
#include "host/Scoped.h"
#include "platform/AnsiString.h"
#include "platform/DateTime.h"
#include "platform/PathResolver.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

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

// What a Windows path names on disk, following links, and its identity:
// which file it is (two paths share it when they name one file or folder)
// and the marks that any change of it moves.
enum class TPathKind { Missing, File, Folder, Other };
using TFileIdentity = hostfile::TFileIdentity;
struct TPathStatus {
    TPathKind kind = TPathKind::Missing;
    TFileIdentity id;                // size and times included; the rest when not Missing
};
TPathStatus PathStatus(const AnsiString& path);
// The same through the resolver of an operation that looks at many paths.
TPathStatus PathStatus(const AnsiString& path, winpath::TPathResolver& resolver);

// The current local date and time, through the installed clock.
TDateTime Now();

// The decimal separator of the user's locale (LC_NUMERIC of the
// environment), "." where it gives none.
char DecimalSeparator();

// Another separator for its lifetime, as another locale would give.
class TScopedDecimalSeparator {
public:
    explicit TScopedDecimalSeparator(char separator);

private:
    TScopedOverride<char> override_;
};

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
