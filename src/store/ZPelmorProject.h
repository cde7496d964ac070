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

// Writes the "Project" section of one project in its save order; "Version"
// is always 1 and a PreviousExecuted of exactly 0 becomes the moment of
// saving. "ExecuteOption" and ExtraText are left alone.
void WriteProjectSection(const AnsiString& fileName, const TZProjectSection& project);

#include "platform/Classes.h"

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

private:
    void SettleAddedName(const AnsiString& path);
    // name, or the one the user chose instead when another listed project
    // bears it already.
    AnsiString SettleNameClash(AnsiString name, const AnsiString& filePath) const;

    // What the last load read from each project file: a file whose kept
    // parse has not changed since is not read again.
    struct TReadProject;
    std::shared_ptr<std::unordered_map<AnsiString, TReadProject>> FReadProjects;
};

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
