#include "store/ZPelmorProjectNames.h"


#include <algorithm>

void TZProjectNames::Clear()
{
    entries_.clear();
    byName_.clear();
}

void TZProjectNames::Append(const AnsiString& name, const AnsiString& filePath)
{
    entries_.push_back({name, filePath});
    List(entries_.size() - 1);
}

void TZProjectNames::Set(std::size_t i, const AnsiString& name, const AnsiString& filePath)
{
    if (entries_[i].name != name) {
        Unlist(i);
        entries_[i].name = name;
        List(i);
    }
    entries_[i].filePath = filePath;
}

void TZProjectNames::Truncate(std::size_t n)
{
    while (entries_.size() > n) {
        Unlist(entries_.size() - 1);
        entries_.pop_back();
    }
}

std::optional<std::size_t> TZProjectNames::FirstClash(const AnsiString& name, const AnsiString& filePath) const
{
    const auto bearers = byName_.find(name);
    if (bearers == byName_.end())
        return std::nullopt;
    // Those passed over share the file path: the project itself, or other
    // projects marked missing as it is.
    for (const std::size_t i : bearers->second)
        if (ProjectNamesClash(name, filePath, entries_[i].name, entries_[i].filePath))
            return i;
    return std::nullopt;
}

std::optional<std::size_t> TZProjectNames::FirstClash(const TZProjectSections& projects, const AnsiString& name,
                                                      const AnsiString& filePath)
{
    for (std::size_t i = 0; i < projects.size(); ++i)
        if (ProjectNamesClash(name, filePath, projects[i].Name, projects[i].FilePath))
            return i;
    return std::nullopt;
}

void TZProjectNames::List(std::size_t i)
{
    std::vector<std::size_t>& bearers = byName_[entries_[i].name];
    bearers.insert(std::lower_bound(bearers.begin(), bearers.end(), i), i);
}

void TZProjectNames::Unlist(std::size_t i)
{
    const auto it = byName_.find(entries_[i].name);
    std::vector<std::size_t>& bearers = it->second;
    bearers.erase(std::lower_bound(bearers.begin(), bearers.end(), i));
    if (bearers.empty())
        byName_.erase(it);
}
