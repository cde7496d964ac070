#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/PathResolver.h"
#include "store/ZPelmorProject.h"
#include "store/ZPelmorProjectNames.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

bool fullReload = false;
std::size_t fullLoads = 0;

void ReadListEntries(TZListEntries& list, const TIniView& ini)
{
    list.clear();
    std::vector<AnsiString> keys;
    ini.ReadSection(ListsSection, keys);
    list.reserve(keys.size());
    for (AnsiString& key : keys) {
        const bool flag = ini.ReadBool(ListsSection, key, false);
        list.push_back({std::move(key), flag});
    }
}

// What a project file held when it was last read: a file whose kept parse
// has not changed since is not read again.
struct TReadProject {
    TIniView file;
    TZProjectSection project;   // dates of the moment of reading left as NaN
    TZExecuteSection execute;
};
using TReadProjects = std::unordered_map<AnsiString, TReadProject>;

// Entry i of the arrays for a listed key whose file file is: read from it
// (the dates of the moment of reading left as NaN), or marked missing.
void ReadEntry(TReadProjects& known, const AnsiString& key, bool flag, const TIniView& file, TZProjectSection& project,
               TZExecuteSection& execute)
{
    if (!file.FileExisted()) {
        project = TZProjectSection();
        execute = TZExecuteSection();
        project.FilePath = NotFoundMarker;
        project.Name = NotFoundMarker;
        return;
    }
    auto read = known.find(key);
    if (read == known.end() || !read->second.file.SameContent(file)) {
        TReadProject fresh {file, {}, {}};
        ReadProjectSections(file, fresh.project, fresh.execute);
        read = known.insert_or_assign(key, std::move(fresh)).first;
    }
    project = read->second.project;
    execute = read->second.execute;
    project.FilePath = key;
    project.ListFlag = flag;
}

template <typename Index>
void Unindex(Index& index, const typename Index::key_type& key, std::size_t i)
{
    const auto it = index.find(key);
    if (it == index.end())
        return;
    std::erase(it->second, i);
    if (it->second.empty())
        index.erase(it);
}

template <typename Index>
void IndexAt(Index& index, const typename Index::key_type& key, std::size_t i)
{
    auto& entries = index[key];
    entries.insert(std::lower_bound(entries.begin(), entries.end(), i), i);
}

} // namespace

void ReadListEntries(TZListEntries& list, const AnsiString& fileName)
{
    ReadListEntries(list, TIniFile(fileName).View());
}

// What a step wrote, to be read again when it reloads.
struct TZPelmorProjectManager::TStep {
    std::vector<AnsiString> keys;     // list entries written
    std::vector<hostfile::THostPath> files;   // project files written
    // Project files looked at during the step, as they still are.
    std::unordered_map<hostfile::THostPath, TIniView> seen;
};

struct TZPelmorProjectManager::TState {
    TReadProjects read;

    bool held = false;
    int updates = 0;   // BeginUpdate calls not ended yet
    std::optional<THeldIniFile> list;
    // The snapshot of a held list: the arrays are what a reload would give
    // while current, and the list has not been read since it was taken.
    bool current = false;
    std::uint64_t listReads = 0;
    struct TEntry {
        AnsiString key;                    // as the list delivers it
        std::optional<hostfile::THostPath> host;   // where its file is
        std::uint8_t dates = 0;            // those of the moment of reading
        bool dated = false;                // listed in undated
    };
    std::vector<TEntry> entries;
    std::unordered_map<std::string, std::vector<std::size_t>> byKey;    // folded key
    std::unordered_map<hostfile::THostPath, std::vector<std::size_t>> byHost;
    std::vector<std::size_t> undated;
    TZProjectNames names;   // of the arrays, while namesKept
    bool namesKept = false;
    // Windows paths resolved once for the manager's life.
    std::unordered_map<AnsiString, std::optional<hostfile::THostPath>> hosts;
    TStep step;

    bool Held() const { return held && !fullReload; }

    THeldIniFile& List(const AnsiString& fileName)
    {
        if (!list)
            list.emplace(fileName);
        return *list;
    }

    const std::optional<hostfile::THostPath>& HostOf(const AnsiString& path)
    {
        auto it = hosts.find(path);
        if (it == hosts.end())
            it = hosts.emplace(path, winpath::HostPathOf(path)).first;
        return it->second;
    }

    TIniView View(const AnsiString& path)
    {
        const auto& host = HostOf(path);
        if (!host)
            return TIniFile(path).View();
        if (const auto it = step.seen.find(*host); it != step.seen.end())
            return it->second;
        return step.seen.insert_or_assign(*host, ViewHostFile(*host)).first->second;
    }

    // Entry i of the snapshot, and of the arrays, is now that of key.
    void Set(std::size_t i, const AnsiString& key, bool flag, TZProjectSections& projects, TZExecuteSections& executes)
    {
        if (i == entries.size()) {
            entries.emplace_back();
            projects.emplace_back();
            executes.emplace_back();
        } else {
            Unindex(byKey, FoldAnsiCase(entries[i].key), i);
            if (entries[i].host)
                Unindex(byHost, *entries[i].host, i);
        }
        TEntry& entry = entries[i];
        entry.key = key;
        entry.host = HostOf(key);
        IndexAt(byKey, FoldAnsiCase(key), i);
        if (entry.host)
            IndexAt(byHost, *entry.host, i);
        Read(i, flag, projects, executes);
    }

    // Entry i read again from its file.
    void Read(std::size_t i, bool flag, TZProjectSections& projects, TZExecuteSections& executes)
    {
        TEntry& entry = entries[i];
        ReadEntry(read, entry.key, flag, View(entry.key), projects[i], executes[i]);
        Date(i, DatesOfTheMomentOfReading(projects[i]));
        if (i < names.Size())
            names.Set(i, projects[i].Name, projects[i].FilePath);
        else
            names.Append(projects[i].Name, projects[i].FilePath);
    }

    void Truncate(std::size_t n, TZProjectSections& projects, TZExecuteSections& executes)
    {
        while (entries.size() > n) {
            const std::size_t i = entries.size() - 1;
            Unindex(byKey, FoldAnsiCase(entries[i].key), i);
            if (entries[i].host)
                Unindex(byHost, *entries[i].host, i);
            entries.pop_back();
        }
        std::erase_if(undated, [n](std::size_t i) { return i >= n; });
        names.Truncate(n);
        projects.resize(n);
        executes.resize(n);
    }

    // What a snapshot keeps beside the arrays, anew from them.
    void Rebuild(const TZListEntries& listed, const TZProjectSections& projects)
    {
        entries.clear();
        byKey.clear();
        byHost.clear();
        undated.clear();
        names.Clear();
        for (std::size_t i = 0; i < listed.size(); ++i) {
            TEntry& entry = entries.emplace_back();
            entry.key = listed[i].Key;
            entry.host = HostOf(entry.key);
            IndexAt(byKey, FoldAnsiCase(entry.key), i);
            if (entry.host)
                IndexAt(byHost, *entry.host, i);
            names.Append(projects[i].Name, projects[i].FilePath);
        }
        namesKept = true;
    }

    // Entry i's dates that each reload gives the moment of reading.
    void Date(std::size_t i, std::uint8_t dates)
    {
        entries[i].dates = dates;
        if (dates && !entries[i].dated) {
            undated.push_back(i);
            entries[i].dated = true;
        }
    }
};

TZPelmorProjectManager::TZPelmorProjectManager(const AnsiString& listFileName)
    : ListFileName(listFileName), FState(std::make_unique<TState>())
{
}

TZPelmorProjectManager::TZPelmorProjectManager(const TZPelmorProjectManager& other)
    : TObject(other),
      ListFileName(other.ListFileName),
      ExecuteSections(other.ExecuteSections),
      Items(other.Items),
      ProjectSections(other.ProjectSections),
      OnListUnavailable(other.OnListUnavailable),
      OnProjectsLoaded(other.OnProjectsLoaded),
      Tag(other.Tag),
      FState(std::make_unique<TState>(*other.FState))
{
}

TZPelmorProjectManager& TZPelmorProjectManager::operator=(const TZPelmorProjectManager& other)
{
    if (this != &other) {
        TZPelmorProjectManager copy(other);
        ListFileName = std::move(copy.ListFileName);
        ExecuteSections = std::move(copy.ExecuteSections);
        Items = std::move(copy.Items);
        ProjectSections = std::move(copy.ProjectSections);
        OnListUnavailable = std::move(copy.OnListUnavailable);
        OnProjectsLoaded = std::move(copy.OnProjectsLoaded);
        Tag = copy.Tag;
        FState = std::move(copy.FState);
    }
    return *this;
}

TZPelmorProjectManager::~TZPelmorProjectManager() = default;

void TZPelmorProjectManager::SetListHeld(bool held)
{
    if (!held && FState->updates > 0) {
        FState->updates = 0;
        FState->list->Commit();
    }
    FState->held = held;
    FState->current = false;
    FState->namesKept = false;
}

void TZPelmorProjectManager::BeginUpdate()
{
    TState& state = *FState;
    if (state.Held() && state.updates++ == 0)
        state.List(ListFileName).Defer();
}

void TZPelmorProjectManager::EndUpdate()
{
    TState& state = *FState;
    if (state.updates > 0 && --state.updates == 0)
        state.List(ListFileName).Commit();
}

void TZPelmorProjectManager::Failed()
{
    TState& state = *FState;
    state.current = false;
    state.step = {};
    if (state.updates == 0)
        return;
    EndDeferring();
    state.List(ListFileName).Defer();
}

// Writes what waits for the list while an error is under way: that error is
// the one to tell, and a list that cannot take the writes keeps what it held.
void TZPelmorProjectManager::EndDeferring()
{
    try {
        FState->List(ListFileName).Commit();
    } catch (const EIniFileException&) {
        return;
    }
}

void TZPelmorProjectManager::WriteListEntry(const AnsiString& key, const AnsiString& value)
{
    TState& state = *FState;
    if (!state.Held()) {
        TIniFile(ListFileName).WriteString(ListsSection, key, value);
        return;
    }
    state.step.keys.push_back(key);
    state.List(ListFileName).WriteString(ListsSection, key, value);
}

// The step under way changes file: what was read of it is read again.
void TZPelmorProjectManager::Wrote(const AnsiString& file)
{
    TState& state = *FState;
    if (!state.Held())
        return;
    if (const auto& host = state.HostOf(file)) {
        state.step.files.push_back(*host);
        state.step.seen.erase(*host);
    }
}

bool TZPelmorProjectManager::LoadProjects()
{
    TState& state = *FState;
    state.step.seen.clear();   // a load looks at everything afresh
    if (!state.Held())
        return LoadList(TIniFile(ListFileName).View());
    // From here on the arrays are the snapshot's only once this load is done.
    state.current = false;
    THeldIniFile& list = state.List(ListFileName);
    const bool loaded = LoadList(list.View());
    state.listReads = list.Reads();
    return loaded;
}

bool TZPelmorProjectManager::LoadList(const TIniView& list)
{
    ++fullLoads;
    TState& state = *FState;
    if (!list.FileExisted())
        return false;
    TZListEntries entries;
    ReadListEntries(entries, list);
    if (entries.empty())
        return false;

    TZProjectSections projects(entries.size());
    TZExecuteSections executes(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // One look at the file tells both whether it exists and what it holds.
        const AnsiString& key = entries[i].Key;
        ReadEntry(state.read, key, entries[i].Flag, state.Held() ? state.View(key) : TIniFile(key).View(), projects[i],
                  executes[i]);
    }
    if (state.Held()) {
        state.Rebuild(entries, projects);
        for (std::size_t i = 0; i < projects.size(); ++i)
            state.Date(i, DatesOfTheMomentOfReading(projects[i]));
        state.current = true;
    } else {
        state.namesKept = false;
    }
    state.step = {};
    for (TZProjectSection& project : projects)
        ApplyMomentOfReading(project);
    ProjectSections = std::move(projects);
    ExecuteSections = std::move(executes);
    Notify(OnProjectsLoaded, this);
    return true;
}

// The load at the end of a save or an addition.
bool TZPelmorProjectManager::Reload()
{
    TState& state = *FState;
    const bool loaded = state.Held() && state.current ? ReloadHeld() : LoadProjects();
    state.step = {};
    return loaded;
}

// What a load of a held list gives after the step, from the snapshot and
// the files the step wrote.
bool TZPelmorProjectManager::ReloadHeld()
{
    TState& state = *FState;
    THeldIniFile& list = *state.list;
    const std::size_t count = list.ListedKeyCount(ListsSection);
    if (list.Reads() != state.listReads)
        return LoadProjects();   // someone else wrote the list
    if (count == 0) {
        state.current = false;   // the arrays stay as they were, and are no longer the list's
        return false;
    }
    {
        const TIniView view = list.View();
        // Keys are added at the end only: the entries before the last one
        // stay as they were (a full key buffer delivers the same keys).
        const std::size_t old = state.entries.size();
        const std::size_t first = old > 0 ? old - 1 : 0;
        const std::vector<AnsiString> keys = list.ListedKeysFrom(ListsSection, first);
        std::vector<bool> fresh(first + keys.size(), false);
        for (std::size_t i = first; i < first + keys.size(); ++i) {
            if (i < old && state.entries[i].key == keys[i - first])
                continue;
            state.Set(i, keys[i - first], view.ReadBool(ListsSection, keys[i - first], false), ProjectSections,
                      ExecuteSections);
            fresh[i] = true;
        }
        if (first + keys.size() < old)
            state.Truncate(first + keys.size(), ProjectSections, ExecuteSections);

        const auto flagOf = [&](std::size_t i) { return view.ReadBool(ListsSection, state.entries[i].key, false); };
        for (const hostfile::THostPath& host : state.step.files)
            if (const auto it = state.byHost.find(host); it != state.byHost.end())
                for (const std::size_t i : std::vector<std::size_t>(it->second))
                    if (!fresh[i]) {
                        state.Read(i, flagOf(i), ProjectSections, ExecuteSections);
                        fresh[i] = true;
                    }
        for (const AnsiString& key : state.step.keys)
            if (const auto it = state.byKey.find(FoldAnsiCase(key)); it != state.byKey.end())
                for (const std::size_t i : it->second)
                    if (!fresh[i] && ProjectSections[i].FilePath != NotFoundMarker)
                        ProjectSections[i].ListFlag = flagOf(i);
    }
    // Every reload reads again the dates that take the moment of reading.
    const TDateTime now = Now();
    for (const std::size_t i : state.undated)
        SetDatesOfTheMomentOfReading(ProjectSections[i], state.entries[i].dates, now);
    Notify(OnProjectsLoaded, this);
    return true;
}

// Taken by value: the reload at the end replaces the arrays, and the caller
// may have passed one of their elements.
void TZPelmorProjectManager::SaveProject(TZProjectSection copy)
{
    FState->step = {};
    try {
        // The list entry comes first, before the project file is touched.
        WriteListEntry(copy.FilePath, copy.ListFlag ? "1" : "0");

        Wrote(copy.FilePath);
        if (!FileExists(copy.FilePath))
            SaveCommentHeader(copy.FilePath, ProjectFileHeader);
        copy.Name = SettleNameClash(copy.Name, copy.FilePath);
        WriteProjectSection(copy.FilePath, copy);
    } catch (...) {
        Failed();
        throw;
    }
    if (!Reload())
        Notify(OnListUnavailable, this);
}

void TZPelmorProjectManager::PrepareList(const AnsiString& entry)
{
    FState->step = {};
    if (!entry.empty()) {
        try {
            WriteListEntry(entry, "1");
        } catch (...) {
            Failed();
            throw;
        }
        FState->step = {};
    }

    if (!LoadProjects()) {
        // A list that exists but gives no entries keeps its content: it may
        // hold sections of the user's own.
        if (!FileExists(ListFileName))
            SaveCommentHeader(ListFileName, ListFileHeader);
        FState->current = false;
        Notify(OnListUnavailable, this);
    }

    // The re-save rewrites every entry of a held list: once, at its end.
    BeginUpdate();
    try {
        const std::size_t n = ProjectSections.size();
        for (std::size_t i = 0; i < n && i < ProjectSections.size(); ++i) {
            // A project whose file is missing has nothing to save; saving its
            // marker would list "Not Found" and create a file of that name.
            if (ProjectSections[i].FilePath == NotFoundMarker)
                continue;
            ProjectSections[i].PreviousExecuted = Now();
            SaveProject(ProjectSections[i]);
        }
    } catch (...) {
        // The save that failed has written what the saves before it changed.
        if (FState->updates > 0 && --FState->updates == 0)
            EndDeferring();
        throw;
    }
    EndUpdate();
}

void TZPelmorProjectManager::AddProject(const AnsiString& path)
{
    FState->step = {};
    try {
        WriteListEntry(path, "1");
        // The added project is looked at again, whatever was read of it.
        Wrote(path);
        SettleAddedName(path);
    } catch (...) {
        Failed();
        throw;
    }
    if (!Reload())
        Notify(OnListUnavailable, this);
}

// An added project bears the name its file gives it; a name that another
// listed project bears already is settled as a save settles it, and the
// chosen one goes into the project file, whose other bytes stay as they are.
void TZPelmorProjectManager::SettleAddedName(const AnsiString& path)
{
    TState& state = *FState;
    const TIniView file = state.Held() ? state.View(path) : TIniFile(path).View();
    if (!file.FileExisted())
        return;   // listed as not found: there is no name to settle
    // A project listed already keeps the key's spelling of the list, and no
    // entry clashes with itself.
    AnsiString key = path;
    const auto sameKey = [&](const TZProjectSection& listed) { return SameTextAnsi(listed.FilePath, path); };
    if (state.Held() && state.namesKept && !SameTextAnsi(path, NotFoundMarker)) {
        if (const auto it = state.byKey.find(FoldAnsiCase(path)); it != state.byKey.end())
            for (const std::size_t i : it->second)
                if (i < ProjectSections.size() && sameKey(ProjectSections[i])) {
                    key = ProjectSections[i].FilePath;
                    break;
                }
    } else if (const auto listed = std::find_if(ProjectSections.begin(), ProjectSections.end(), sameKey);
               listed != ProjectSections.end()) {
        key = listed->FilePath;
    }
    const AnsiString name = file.ReadString(ProjectSection, NameKey, "");
    const AnsiString settled = SettleNameClash(name, key);
    if (settled != name) {
        TIniFile(path).WriteString(ProjectSection, NameKey, settled);
        if (const auto& host = state.HostOf(path))
            state.step.seen.erase(*host);
    }
}

AnsiString TZPelmorProjectManager::SettleNameClash(AnsiString name, const AnsiString& filePath) const
{
    const TState& state = *FState;
    const auto clash = [&] {
        return state.Held() && state.namesKept ? state.names.FirstClash(name, filePath)
                                               : TZProjectNames::FirstClash(ProjectSections, name, filePath);
    };
    const AnsiString caption = Ansi("プロジェクト名多重定義エラー");
    const AnsiString prompt = Ansi("他と重ならないプロジェクト名を指定してください");
    while (clash()) {
        // Cancel keeps the name, so the same clash brings the box back.
        AnsiString answer = name;
        if (Dialogs().InputQuery(caption, prompt, answer, 255))
            name = answer;
    }
    return name;
}

namespace store_testing {

TScopedFullReload::TScopedFullReload() : override_(fullReload, true) {}

std::size_t FullLoads()
{
    return fullLoads;
}

} // namespace store_testing
