#include "migration/NameClashes.h"

#include "platform/IniFile.h"
#include "store/ZPelmorProject.h"
#include "store/ZPelmorProjectNames.h"

#include <string>
#include <unordered_map>

namespace {

// An entry of the target list as the registration will load it.
struct TEntry {
    AnsiString filePath;   // as the load gives it: the key, or the marker of a missing file
    AnsiString name;
    bool incoming = false;
};

// The name a load would give a project file: its own, or the marker.
TEntry Loaded(const AnsiString& key, bool incoming)
{
    const TIniView file = TIniFile(key).View();
    if (!file.FileExisted())
        return {NotFoundMarker, NotFoundMarker, false};
    return {key, file.ReadString(ProjectSection, NameKey, ""), incoming};
}

// The entry of a row's copy under its list key; where there is nothing to
// copy, what stands at the target stays.
TEntry Incoming(const MigrationRow& row, const AnsiString& key)
{
    TEntry entry = Loaded(row.origin, true);
    if (!entry.incoming)
        return Loaded(key, false);
    entry.filePath = key;
    return entry;
}

} // namespace

std::vector<TNameClash> FindNameClashes(const MigrationPlan& rows, const std::vector<AnsiString>& listedKeys)
{
    // A row whose target the list names already takes that entry's place;
    // its copy replaces the file there.
    std::unordered_map<std::string, const MigrationRow*> incoming;
    for (const MigrationRow& row : rows)
        incoming.try_emplace(FoldAnsiCase(row.target), &row);

    std::vector<TEntry> entries;
    entries.reserve(listedKeys.size() + rows.size());
    for (const AnsiString& key : listedKeys) {
        const auto it = incoming.find(FoldAnsiCase(key));
        if (it == incoming.end() || !it->second) {
            entries.push_back(Loaded(key, false));
            continue;
        }
        entries.push_back(Incoming(*it->second, key));
        it->second = nullptr;   // taken
    }
    const std::size_t listed = entries.size();
    for (const MigrationRow& row : rows) {
        auto it = incoming.find(FoldAnsiCase(row.target));
        if (!it->second)
            continue;
        entries.push_back(Incoming(row, row.target));
        it->second = nullptr;
    }

    // The registration, name by name: the re-save of the list's projects
    // asks, in list order, about each whose name another project bears,
    // then each project added under a name already borne is asked about.
    // A project asked about is taken to choose a name nobody bears; no
    // project's name holds a line break.
    std::vector<TNameClash> clashes;
    TZProjectNames names;
    // Whether entry i, against names as they stand, is asked for another name.
    const auto asked = [&](std::size_t i) {
        const TEntry& entry = entries[i];
        if (entry.filePath == NotFoundMarker)
            return false;   // never saved, so never asked about
        const auto other = names.FirstClash(entry.name, entry.filePath);
        if (other)
            clashes.push_back({entry.name, entry.filePath, names.FilePath(*other), entry.incoming});
        return other.has_value();
    };
    const auto freeName = [](std::size_t i) { return "\n" + std::to_string(i); };
    for (std::size_t i = 0; i < listed; ++i)
        names.Append(entries[i].name, entries[i].filePath);
    for (std::size_t i = 0; i < listed; ++i)
        if (asked(i))
            names.Set(i, freeName(i), entries[i].filePath);
    for (std::size_t i = listed; i < entries.size(); ++i)
        names.Append(asked(i) ? freeName(i) : entries[i].name, entries[i].filePath);
    return clashes;
}
