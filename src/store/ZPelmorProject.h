#pragma once
// The project-list file "_pelmor.prj", the project files, and the records
// into which one project's settings are read.

#include "platform/AnsiString.h"
#include "platform/SysUtils.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// One project's list entry and "Project" settings.
struct TZProjectSection {
    AnsiString FilePath;
    bool ListFlag = false;
    std::int32_t Version = 0;
    AnsiString Name;
    TDateTime FirstCreatedDate = 0;
    TDateTime UpdateDate = 0;
    TDateTime PreviousExecuted = 0;
    TDateTime LastExecutedDate = 0;
    AnsiString Destination;
    AnsiString HistoryDestination;
    std::int32_t SourceItems = 0;
    bool Compression = false;
    bool ConfirmFileCheck = false;
    bool ConfirmDeleteFile = false;
    bool CheckDestinationSerial = false;
    AnsiString DestinationSerial;
    AnsiString HistoryDestinationSerial;
    AnsiString ExtraText;   // never read or written
    std::int32_t ErrorRange = 0;
    std::int32_t DelayDelete = 0;
};
using TZProjectSections = std::vector<TZProjectSection>;

// The appointment flags, one bit each, in one byte.
using TZAppointments = std::uint8_t;
constexpr TZAppointments apWeight1 = 1;
constexpr TZAppointments apWeight2 = 2;
constexpr TZAppointments apWeight4 = 4;

// One appointed time.
struct TZTime {
    TDateTime Time = 0;
    std::uint8_t Day = 0;
    std::array<bool, 8> WeekDay {};   // entries 1 to 7 are used
};
using TZTimes = std::vector<TZTime>;

// One project's "ExecuteOption" settings.
struct TZExecuteSection {
    TZAppointments Appointment = 0;
    std::uint16_t Interval = 0;
    std::uint8_t IdleTime = 0;
    TZTimes Times;
    std::uint16_t PerfectInterval = 0;
    std::uint16_t NormalDone = 0;
    std::int32_t MaxHistory = 0;
    bool ExecuteOnStarting = false;
};
using TZExecuteSections = std::vector<TZExecuteSection>;

// The project-list file's name: every folder that holds projects holds one.
inline constexpr const char* ProjectListFileName = "_pelmor.prj";

// Sections and keys.
inline constexpr const char* ListsSection = "Lists";
inline constexpr const char* ProjectSection = "Project";
inline constexpr const char* ExecuteOptionSection = "ExecuteOption";

inline constexpr const char* VersionKey = "Version";
inline constexpr const char* NameKey = "Name";
inline constexpr const char* FirstCreatedDateKey = "FirstCreatedDate";
inline constexpr const char* UpdateDateKey = "UpdateDate";
inline constexpr const char* PreviousExecutedKey = "PreviousExecuted";
inline constexpr const char* LastExecutedDateKey = "LastExecutedDate";
inline constexpr const char* DestinationKey = "Destination";
inline constexpr const char* HistoryDestinationKey = "HistoryDestination";
inline constexpr const char* SourceItemsKey = "SourceItems";
inline constexpr const char* CompressionKey = "Compression";
inline constexpr const char* ConfirmFileCheckKey = "ConfirmFileCheck";
inline constexpr const char* ConfirmDeleteFileKey = "ConfirmDeleteFile";
inline constexpr const char* CheckDestinationSerialKey = "CheckDestinationSerial";
inline constexpr const char* DestinationSerialKey = "DestinationSerial";
inline constexpr const char* HistoryDestinationSerialKey = "HistoryDestinationSerial";
inline constexpr const char* ErrorRangeKey = "ErrorRange";
inline constexpr const char* DelayDeleteKey = "DelayDelete";

inline constexpr const char* AppointmentKey = "Appointment";
inline constexpr const char* IntervalKey = "Interval";
inline constexpr const char* IdleTimeKey = "IdleTime";
inline constexpr const char* PerfectIntervalKey = "PerfectInterval";
inline constexpr const char* NormalDoneKey = "NormalDone";
inline constexpr const char* MaxHistoryKey = "MaxHistory";
inline constexpr const char* ExecuteOnStartingKey = "ExecuteOnStarting";

inline constexpr const char* TimeKeyFormat = "Time%d";
inline constexpr const char* DayKeyFormat = "Day%d";
inline constexpr const char* WeekDayKeyFormat = "WeekDay%d-%d";

// The comment headers: lines 1 to 5 each ending in CR LF, and one more
// CR LF. Saving a header adds the CR LF that ends its last empty line.
extern const AnsiString ListFileHeader;
extern const AnsiString ProjectFileHeader;

// "Time%d" and its kin, for appointed time n (and weekday d).
AnsiString FormatKey(const char* format, int n);
AnsiString FormatKey(const char* format, int n, int d);

// Decodes "Appointment": weight 4, then 2, then 1, each taken while the
// rest allows it, so 7 and more give all three and a negative value none.
TZAppointments DecodeAppointment(std::int32_t value);

// Reads one project file's "Project" and "ExecuteOption" sections into the
// records, with the reading defaults. FilePath and ListFlag are not touched.
void ReadProjectFile(const AnsiString& fileName, TZProjectSection& project, TZExecuteSection& execute);

class TIniView;
// The same in two steps, for a reader that keeps what it read: the first
// leaves the dates whose default is the moment of reading as NaN, the
// second puts the current moment into them.
void ReadProjectSections(const TIniView& file, TZProjectSection& project, TZExecuteSection& execute);
void ApplyMomentOfReading(TZProjectSection& project);

// The dates that the first step left to the moment of reading, one bit
// each, for a reader that gives them the same moment again and again.
std::uint8_t DatesOfTheMomentOfReading(const TZProjectSection& project);
void SetDatesOfTheMomentOfReading(TZProjectSection& project, std::uint8_t dates, TDateTime moment);

// Writes the "Project" section of one project in its save order; "Version"
// is always 1 and a PreviousExecuted of exactly 0 becomes the moment of
// saving. "ExecuteOption" and ExtraText are left alone.
void WriteProjectSection(const AnsiString& fileName, const TZProjectSection& project);

#include "platform/Classes.h"
#include "platform/Scoped.h"

// An entry of a "Lists" section: the project file's path and its list flag.
struct TZListEntry {
    AnsiString Key;
    bool Flag = false;
};
using TZListEntries = std::vector<TZListEntry>;

// Fills list with the keys of "Lists" in fileName, in file order, each with
// its value read as a Boolean (default false).
void ReadListEntries(TZListEntries& list, const AnsiString& fileName);

// A project tab's item; kept for the layout of the manager, never used here.
struct TZItem {
    AnsiString Caption;
    int ImageIndex = 0;
};
using TZItems = std::vector<TZItem>;

// One project-list file and the project files that it lists.
class TZPelmorProjectManager : public TObject {
public:
    explicit TZPelmorProjectManager(const AnsiString& listFileName);
    TZPelmorProjectManager(const TZPelmorProjectManager& other);
    TZPelmorProjectManager& operator=(const TZPelmorProjectManager& other);
    ~TZPelmorProjectManager() override;

    bool LoadProjects();
    void SaveProject(TZProjectSection section);
    void PrepareList(const AnsiString& entry);
    void AddProject(const AnsiString& path);
    AnsiString ListFileName;
    TZExecuteSections ExecuteSections;
    TZItems Items;
    TZProjectSections ProjectSections;
    TNotifyEvent OnListUnavailable;
    TNotifyEvent OnProjectsLoaded;
    void* Tag = nullptr;   // free for the owner's use; the manager never touches it

    // The caller holds the list's folder from now on, for as long as the
    // manager lives, as a migration holds it (TTargetFolderLock): nobody else
    // writes the list or the project files it names meanwhile. A save or an
    // addition then reloads from what the manager read and wrote itself,
    // reading again only the files it wrote, so registering N projects costs
    // N steps, not N reloads of N projects; the arrays, the files and the
    // hooks are what they would be otherwise. LoadProjects and PrepareList
    // still read everything. One look at the list at each step finds it
    // changed all the same, and a full reload follows. An element of the
    // arrays that the caller changes stays changed until its file is read
    // again.
    void SetListHeld(bool held);
    // With a held list, from BeginUpdate to EndUpdate the list's changes
    // are kept in memory and EndUpdate writes them in one new list file, so
    // a run registers N projects with one write of the list instead of N.
    // Until then the file keeps what it held (a program that dies leaves it
    // so); each step still refuses, with the list's write error, what the
    // file could not take, and a step that raises writes what the steps
    // before it changed. Without a held list both do nothing.
    void BeginUpdate();
    void EndUpdate();

private:
    struct TState;
    struct TStep;

    void WriteListEntry(const AnsiString& key, const AnsiString& value);
    // After an error inside a step: what the steps changed goes to the
    // file, and the next step reads everything again.
    void Failed();
    void EndDeferring();
    void Wrote(const AnsiString& file);
    bool LoadList(const TIniView& list);
    bool Reload();
    bool ReloadHeld();
    void SettleAddedName(const AnsiString& path);
    // name, or the one the user chose instead when another listed project
    // bears it already.
    AnsiString SettleNameClash(AnsiString name, const AnsiString& filePath) const;

    std::unique_ptr<TState> FState;
};

namespace store_testing {
// Every manager, while this lives, reloads the list and every project after
// each step, and writes through the settings files one entry at a time, as
// though it never held the list: what a held list must give the same.
class TScopedFullReload {
public:
    TScopedFullReload();

private:
    TScopedOverride<bool> override_;
};
// How many loads read the whole list and every project, since the start.
std::size_t FullLoads();
} // namespace store_testing

// The marker of a listed project whose file does not exist.
inline constexpr const char* NotFoundMarker = "Not Found";

// Whether two projects of a list clash: one name, byte for byte (letter
// case counts), borne by two different entries. Saving a project, and
// adding one, settles a clash by asking for another name until none is left.
inline bool ProjectNamesClash(const AnsiString& name, const AnsiString& filePath, const AnsiString& otherName,
                              const AnsiString& otherFilePath)
{
    return name == otherName && filePath != otherFilePath;
}
