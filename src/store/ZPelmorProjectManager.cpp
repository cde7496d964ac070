#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "store/ZPelmorProject.h"
#include "store/ZPelmorProjectNames.h"

#include <algorithm>

namespace {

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

} // namespace

void ReadListEntries(TZListEntries& list, const AnsiString& fileName)
{
    ReadListEntries(list, TIniFile(fileName).View());
}

struct TZPelmorProjectManager::TReadProject {
    TIniView file;
    TZProjectSection project;   // dates of the moment of reading left as NaN
    TZExecuteSection execute;
};

TZPelmorProjectManager::TZPelmorProjectManager(const AnsiString& listFileName)
    : ListFileName(listFileName),
      FReadProjects(std::make_shared<std::unordered_map<AnsiString, TReadProject>>())
{
}

bool TZPelmorProjectManager::LoadProjects()
{
    const TIniView list = TIniFile(ListFileName).View();
    if (!list.FileExisted())
        return false;
    TZListEntries entries;
    ReadListEntries(entries, list);
    if (entries.empty())
        return false;

    TZProjectSections projects(entries.size());
    TZExecuteSections executes(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const AnsiString& key = entries[i].Key;
        // Each change of the list reloads every project; one whose file is
        // unchanged is taken from the last read. One look at the file tells
        // both whether it exists and what it holds.
        TIniView file = TIniFile(key).View();
        if (file.FileExisted()) {
            auto known = FReadProjects->find(key);
            if (known == FReadProjects->end() || !known->second.file.SameContent(file)) {
                TReadProject read {file, {}, {}};
                ReadProjectSections(file, read.project, read.execute);
                known = FReadProjects->insert_or_assign(key, std::move(read)).first;
            }
            projects[i] = known->second.project;
            executes[i] = known->second.execute;
            ApplyMomentOfReading(projects[i]);
            projects[i].FilePath = key;
            projects[i].ListFlag = entries[i].Flag;
        } else {
            projects[i].FilePath = NotFoundMarker;
            projects[i].Name = NotFoundMarker;
        }
    }
    ProjectSections = std::move(projects);
    ExecuteSections = std::move(executes);
    Notify(OnProjectsLoaded, this);
    return true;
}

// Taken by value: the reload at the end replaces the arrays, and the caller
// may have passed one of their elements.
void TZPelmorProjectManager::SaveProject(TZProjectSection copy)
{
    // The list entry comes first, before the project file is touched.
    TIniFile(ListFileName).WriteBool(ListsSection, copy.FilePath, copy.ListFlag);

    if (!FileExists(copy.FilePath))
        SaveCommentHeader(copy.FilePath, ProjectFileHeader);

    copy.Name = SettleNameClash(copy.Name, copy.FilePath);

    WriteProjectSection(copy.FilePath, copy);

    if (!LoadProjects())
        Notify(OnListUnavailable, this);
}

void TZPelmorProjectManager::PrepareList(const AnsiString& entry)
{
    if (!entry.empty())
        TIniFile(ListFileName).WriteInteger(ListsSection, entry, 1);

    if (!LoadProjects()) {
        // A list that exists but gives no entries keeps its content: it may
        // hold sections of the user's own.
        if (!FileExists(ListFileName))
            SaveCommentHeader(ListFileName, ListFileHeader);
        Notify(OnListUnavailable, this);
    }

    const std::size_t n = ProjectSections.size();
    for (std::size_t i = 0; i < n && i < ProjectSections.size(); ++i) {
        // A project whose file is missing has nothing to save; saving its
        // marker would list "Not Found" and create a file of that name.
        if (ProjectSections[i].FilePath == NotFoundMarker)
            continue;
        ProjectSections[i].PreviousExecuted = Now();
        SaveProject(ProjectSections[i]);
    }
}

void TZPelmorProjectManager::AddProject(const AnsiString& path)
{
    TIniFile(ListFileName).WriteString(ListsSection, path, "1");
    SettleAddedName(path);
    if (!LoadProjects())
        Notify(OnListUnavailable, this);
}

// An added project bears the name its file gives it; a name that another
// listed project bears already is settled as a save settles it, and the
// chosen one goes into the project file, whose other bytes stay as they are.
void TZPelmorProjectManager::SettleAddedName(const AnsiString& path)
{
    const TIniView file = TIniFile(path).View();
    if (!file.FileExisted())
        return;   // listed as not found: there is no name to settle
    // A project listed already keeps the key's spelling of the list, and no
    // entry clashes with itself.
    AnsiString key = path;
    for (const TZProjectSection& listed : ProjectSections)
        if (SameTextAnsi(listed.FilePath, path)) {
            key = listed.FilePath;
            break;
        }
    const AnsiString name = file.ReadString(ProjectSection, NameKey, "");
    const AnsiString settled = SettleNameClash(name, key);
    if (settled != name)
        TIniFile(path).WriteString(ProjectSection, NameKey, settled);
}

AnsiString TZPelmorProjectManager::SettleNameClash(AnsiString name, const AnsiString& filePath) const
{
    TZProjectNames names;
    for (const TZProjectSection& p : ProjectSections)
        names.Append(p.Name, p.FilePath);
    const AnsiString caption = Ansi("プロジェクト名多重定義エラー");
    const AnsiString prompt = Ansi("他と重ならないプロジェクト名を指定してください");
    while (names.FirstClash(name, filePath)) {
        // Cancel keeps the name, so the same clash brings the box back.
        AnsiString answer = name;
        if (Dialogs().InputQuery(caption, prompt, answer, 255))
            name = answer;
    }
    return name;
}
