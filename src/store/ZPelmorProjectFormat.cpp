/*
 * Translates between a project's settings file and the records that hold it in memory. Reading
 * takes values from a view of the file, with a default for each missing key, and marks missing
 * dates as NaN; a second step turns those marks into a real time. A caller may instead note the
 * marks as bits and fill them with a moment of its own, which has to happen before they are
 * replaced. Writing covers the "Project" section alone, so the execute options are read here but
 * not saved.
 */
#include "store/ZPelmorProject.h"

#include "platform/IniFile.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <cstdio>
#include <limits>

namespace {

AnsiString MakeHeader(const char* firstLine)
{
    const AnsiString crlf = "\r\n";
    return AnsiString(firstLine) + crlf +
           ";(C) All rights reserved." + crlf +
           crlf +
           Ansi(";このファイルを直接改変すると，予期しない動作を招くことになるかもしれ") + crlf +
           Ansi(";ません。出来るだけいじらないようにして下さい。") + crlf +
           crlf;
}

} // namespace

// Both headers are built during dynamic initialization, so the static initializers of another
// source file cannot rely on them being filled.
const AnsiString ListFileHeader = MakeHeader(";Pelmor for Windows 9x/NT Initilization File");
const AnsiString ProjectFileHeader = MakeHeader(";Pelmor for Windows 9x/NT Project File");

// The format must take exactly one int. The key formats fit the buffer easily; a longer result
// would be cut off, not overrun it.
AnsiString FormatKey(const char* format, int n)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// The format must take two ints. The longest case, "WeekDay%d-%d" with two 11-character numbers,
// needs 31 bytes with its terminator.
AnsiString FormatKey(const char* format, int n, int d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n, d);
    return buf;
}

TZAppointments DecodeAppointment(std::int32_t value)
{
    TZAppointments flags = 0;
    // The wider type keeps the subtraction from overflowing for the lowest 32-bit values.
    long long v = value;
    // For 5, weight 4 is taken and leaves 1, weight 2 does not fit, and weight 1 does, giving 4 +
    // 1. For 9 the rests are 5, 3 and 1, so all three are set.
    if (v - 4 >= 0) {
        flags |= apWeight4;
        v -= 4;
    }
    if (v - 2 >= 0) {
        flags |= apWeight2;
        v -= 2;
    }
    if (v - 1 >= 0)
        flags |= apWeight1;
    return flags;
}

// The temporary TIniFile lives until the end of the full statement, so its view stays usable
// throughout the call.
void ReadProjectFile(const AnsiString& fileName, TZProjectSection& project, TZExecuteSection& execute)
{
    // One look at the file for the whole record.
    ReadProjectSections(TIniFile(fileName).View(), project, execute);
    ApplyMomentOfReading(project);
}

namespace {

// The dates whose default is the moment of reading.
constexpr TDateTime TZProjectSection::*kReadingDates[] = {
    &TZProjectSection::FirstCreatedDate, &TZProjectSection::UpdateDate, &TZProjectSection::LastExecutedDate};

} // namespace

void ApplyMomentOfReading(TZProjectSection& p)
{
    // The clock is read for each date separately, so two missing dates may differ slightly.
    // SetDatesOfTheMomentOfReading gives them one shared moment.
    for (TDateTime TZProjectSection::*date : kReadingDates)
        if (std::isnan(p.*date))
            p.*date = Now();
}

// Call it before ApplyMomentOfReading, after which no NaN is left and the result is 0. Bit i
// belongs to entry i of kReadingDates: if UpdateDate and LastExecutedDate are missing, the result
// is 2 + 4 = 6.
std::uint8_t DatesOfTheMomentOfReading(const TZProjectSection& p)
{
    std::uint8_t dates = 0;
    for (std::size_t i = 0; i < std::size(kReadingDates); ++i)
        if (std::isnan(p.*kReadingDates[i]))
            dates |= static_cast<std::uint8_t>(1u << i);
    return dates;
}

// Overwrites each date whose bit is set, whatever it holds now. The bits follow the order of
// kReadingDates, so bits kept from an earlier call lose their meaning if that order changes.
void SetDatesOfTheMomentOfReading(TZProjectSection& p, std::uint8_t dates, TDateTime moment)
{
    for (std::size_t i = 0; i < std::size(kReadingDates); ++i)
        if (dates & (1u << i))
            p.*kReadingDates[i] = moment;
}

void ReadProjectSections(const TIniView& ini, TZProjectSection& p, TZExecuteSection& e)
{
    const char* s = ProjectSection;
    // No decoded value is NaN, so NaN marks the dates that take the moment
    // of reading.
    const TDateTime momentOfReading = std::numeric_limits<double>::quiet_NaN();
    p.Version = ini.ReadInteger(s, VersionKey, 1);
    p.Name = ini.ReadString(s, NameKey, "");
    p.FirstCreatedDate = ini.ReadDateTime(s, FirstCreatedDateKey, momentOfReading);
    p.UpdateDate = ini.ReadDateTime(s, UpdateDateKey, momentOfReading);
    // Unlike the other dates this one defaults to 0, which WriteProjectSection later replaces by
    // the moment of saving.
    p.PreviousExecuted = ini.ReadDateTime(s, PreviousExecutedKey, 0);
    p.LastExecutedDate = ini.ReadDateTime(s, LastExecutedDateKey, momentOfReading);
    p.Destination = ini.ReadString(s, DestinationKey, "");
    p.HistoryDestination = ini.ReadString(s, HistoryDestinationKey, "");
    p.SourceItems = ini.ReadInteger(s, SourceItemsKey, 0);
    p.Compression = ini.ReadBool(s, CompressionKey, false);
    p.ConfirmFileCheck = ini.ReadBool(s, ConfirmFileCheckKey, false);
    p.ConfirmDeleteFile = ini.ReadBool(s, ConfirmDeleteFileKey, false);
    p.CheckDestinationSerial = ini.ReadBool(s, CheckDestinationSerialKey, false);
    p.DestinationSerial = ini.ReadString(s, DestinationSerialKey, "");
    p.HistoryDestinationSerial = ini.ReadString(s, HistoryDestinationSerialKey, "");
    p.ErrorRange = ini.ReadInteger(s, ErrorRangeKey, 3);
    p.DelayDelete = ini.ReadInteger(s, DelayDeleteKey, 0);

    const char* x = ExecuteOptionSection;
    e.Appointment = DecodeAppointment(ini.ReadInteger(x, AppointmentKey, 0));
    // The casts keep the low bits and do not clamp: 65537 becomes 1 in a 16-bit field, -1 becomes
    // 65535, and 256 becomes 0 in IdleTime.
    e.Interval = static_cast<std::uint16_t>(ini.ReadInteger(x, IntervalKey, 90));
    e.IdleTime = static_cast<std::uint8_t>(ini.ReadInteger(x, IdleTimeKey, 5));
    e.PerfectInterval = static_cast<std::uint16_t>(ini.ReadInteger(x, PerfectIntervalKey, 5));
    e.NormalDone = static_cast<std::uint16_t>(ini.ReadInteger(x, NormalDoneKey, 0));
    e.MaxHistory = ini.ReadInteger(x, MaxHistoryKey, 0);
    e.ExecuteOnStarting = ini.ReadBool(x, ExecuteOnStartingKey, false);

    // Appointed times run from Time0 up to the first index that is missing.
    e.Times.clear();
    // The key's presence decides, not its value. With Time0, Time1 and Time3 in the file, two
    // entries are read and Time3 is never reached.
    for (int n = 0; ini.ValueExists(x, FormatKey(TimeKeyFormat, n)); ++n) {
        TZTime& t = e.Times.emplace_back();
        t.Time = ini.ReadDateTime(x, FormatKey(TimeKeyFormat, n), 0);
        t.Day = static_cast<std::uint8_t>(ini.ReadInteger(x, FormatKey(DayKeyFormat, n), 0));
        // Entry 0 keeps the false it was created with.
        for (int d = 1; d <= 7; ++d)
            t.WeekDay[static_cast<std::size_t>(d)] = ini.ReadBool(x, FormatKey(WeekDayKeyFormat, n, d), false);
    }
}

void WriteProjectSection(const AnsiString& fileName, const TZProjectSection& p)
{
    // One new file for the whole section: the same bytes as seventeen
    // writes one after another, and never a section half written.
    THeldIniFile ini(fileName);
    // Deferring has to start before the first write, and Commit has to follow the last.
    ini.Defer();
    const char* s = ProjectSection;
    ini.WriteString(s, NameKey, p.Name);
    ini.WriteInteger(s, VersionKey, 1);
    // Dates are not tested for NaN here, so a record from ReadProjectSections must have its
    // missing dates filled in first.
    ini.WriteDateTime(s, FirstCreatedDateKey, p.FirstCreatedDate);
    ini.WriteDateTime(s, UpdateDateKey, p.UpdateDate);
    // The record is const and keeps its 0, so saving it again writes a later moment.
    ini.WriteDateTime(s, PreviousExecutedKey, p.PreviousExecuted == 0 ? Now() : p.PreviousExecuted);
    ini.WriteDateTime(s, LastExecutedDateKey, p.LastExecutedDate);
    ini.WriteString(s, DestinationKey, p.Destination);
    ini.WriteString(s, HistoryDestinationKey, p.HistoryDestination);
    ini.WriteInteger(s, SourceItemsKey, p.SourceItems);
    ini.WriteBool(s, CompressionKey, p.Compression);
    ini.WriteBool(s, ConfirmFileCheckKey, p.ConfirmFileCheck);
    ini.WriteBool(s, ConfirmDeleteFileKey, p.ConfirmDeleteFile);
    ini.WriteBool(s, CheckDestinationSerialKey, p.CheckDestinationSerial);
    ini.WriteString(s, DestinationSerialKey, p.DestinationSerial);
    ini.WriteString(s, HistoryDestinationSerialKey, p.HistoryDestinationSerial);
    ini.WriteInteger(s, ErrorRangeKey, p.ErrorRange);
    ini.WriteInteger(s, DelayDeleteKey, p.DelayDelete);
    ini.Commit();
}
