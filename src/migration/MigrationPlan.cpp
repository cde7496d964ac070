#include "migration/MigrationPlan.h"

#include "platform/IniFile.h"
#include "platform/SysUtils.h"
#include "store/ZPelmorProject.h"

AnsiString DefaultTargetFolder(const AnsiString& appDataFolder)
{
    return AdjustTrailingDelimiter(AdjustTrailingDelimiter(appDataFolder, true, '\\') + "Pelmor", true, '\\');
}

std::optional<MigrationPlan> BuildMigrationPlan(const AnsiString& originListFile, const AnsiString& targetFolder)
{
    if (!FileExists(originListFile))
        return std::nullopt;

    std::vector<AnsiString> entries;
    TIniFile(originListFile).ReadSectionValues(ListsSection, entries);

    const AnsiString folder = AdjustTrailingDelimiter(targetFolder, true, '\\');
    MigrationPlan plan;
    plan.reserve(entries.size());
    for (const AnsiString& entry : entries) {
        AnsiString origin = entry.substr(0, entry.find('='));
        const AnsiString name = ExtractFileName(origin);
        // A key ending in a delimiter, "." or ".." names a folder, never a
        // project file, and its target would be the target folder itself or
        // the folder above it.
        if (name.empty() || name == "." || name == "..")
            continue;
        plan.push_back({std::move(origin), folder + name});
    }
    return plan;
}
