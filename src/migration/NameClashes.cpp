#include "migration/NameClashes.h"

#include "platform/IniFile.h"
#include "store/ZPelmorProject.h"

#include <map>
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
        TEntry entry = Loaded(it->second->origin, true);
        if (entry.incoming)
            entry.filePath = key;
        entries.push_back(entry);
        it->second = nullptr;   // taken
    }
    for (const MigrationRow& row : rows) {
        auto it = incoming.find(FoldAnsiCase(row.target));
        if (!it->second)
            continue;
        TEntry entry = Loaded(row.origin, true);
        if (entry.incoming)
            entry.filePath = row.target;
        entries.push_back(entry);
        it->second = nullptr;
    }

    // Projects the list holds settle among themselves first (its re-save);
    // then every project added under a name already borne is asked for
    // another, the first of the name keeping it.
    std::map<AnsiString, std::vector<const TEntry*>> byName;
    for (const TEntry& entry : entries)
        byName[entry.name].push_back(&entry);
    std::vector<TNameClash> clashes;
    for (const auto& [name, bearers] : byName) {
        const TEntry* own = nullptr;
        for (const TEntry* entry : bearers) {
            if (entry->incoming)
                continue;
            if (own && ProjectNamesClash(entry->name, entry->filePath, own->name, own->filePath))
                clashes.push_back({name, entry->filePath, own->filePath, false});
            else if (!own)
                own = entry;
        }
        const TEntry* first = own;
        for (const TEntry* entry : bearers) {
            if (!entry->incoming)
                continue;
            if (first && ProjectNamesClash(entry->name, entry->filePath, first->name, first->filePath))
                clashes.push_back({name, entry->filePath, first->filePath, true});
            else if (!first)
                first = entry;
        }
    }
    return clashes;
}
