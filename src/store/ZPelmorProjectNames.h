#pragma once
// The names that the projects of a list bear, indexed for the clash rule
// (ProjectNamesClash): which entry a scan of the list from index 0 finds
// first, without scanning.

#include "platform/AnsiString.h"
#include "store/ZPelmorProject.h"

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

class TZProjectNames {
public:
    std::size_t Size() const { return entries_.size(); }
    void Clear();

    // Entry Size() bears name and has this file path (the list key, or the
    // marker of a missing file).
    void Append(const AnsiString& name, const AnsiString& filePath);
    // Entry i bears name and has this file path from now on.
    void Set(std::size_t i, const AnsiString& name, const AnsiString& filePath);
    // Drops the entries from n on.
    void Truncate(std::size_t n);

    // The first entry from index 0 whose project clashes with a project of
    // this name and file path.
    std::optional<std::size_t> FirstClash(const AnsiString& name, const AnsiString& filePath) const;
    // The same, found by a scan of the projects themselves: for a list
    // looked at once.
    static std::optional<std::size_t> FirstClash(const TZProjectSections& projects, const AnsiString& name,
                                                 const AnsiString& filePath);
    const AnsiString& FilePath(std::size_t i) const { return entries_[i].filePath; }

private:
    void Unlist(std::size_t i);
    void List(std::size_t i);

    struct TEntry {
        AnsiString name;
        AnsiString filePath;
    };
    std::vector<TEntry> entries_;
    std::unordered_map<AnsiString, std::vector<std::size_t>> byName_;   // each in ascending order
};
