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
        AnsiString target = folder + ExtractFileName(origin);
        plan.push_back({std::move(origin), std::move(target)});
    }
    return plan;
}
