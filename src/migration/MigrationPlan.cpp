/*
 * Turns an origin project list into rows of origin and target path, and words the notice for a
 * list too long to read whole. ReadMigrationPlan does the reading, and BuildMigrationPlan keeps
 * only its rows. The counts taken along the way feed UnreadProjectsMessage, which compares keys,
 * not rows.
 */
#include "migration/MigrationPlan.h"

#include "platform/IniFile.h"
#include "platform/SysUtils.h"
#include "store/ZPelmorProject.h"

#include <algorithm>
#include <string>
#include <utility>

bool SameRows(const MigrationPlan& a, const MigrationPlan& b)
{
    if (a.size() != b.size())
        return false;
    // Sorts copies, so neither plan changes order. Duplicates count: rows A, A, B differ from A,
    // B, B though the sizes match.
    const auto sorted = [](const MigrationPlan& plan) {
        std::vector<std::pair<AnsiString, AnsiString>> rows;
        rows.reserve(plan.size());
        for (const MigrationRow& row : plan)
            rows.emplace_back(row.origin, row.target);
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    return sorted(a) == sorted(b);
}

AnsiString DefaultTargetFolder(const AnsiString& appDataFolder)
{
    // The inner call puts the delimiter before "Pelmor": "C:\Data" gives "C:\Data\Pelmor\".
    return AdjustTrailingDelimiter(AdjustTrailingDelimiter(appDataFolder, true, '\\') + "Pelmor", true, '\\');
}

std::optional<TPlanReading> ReadMigrationPlan(const AnsiString& originListFile, const AnsiString& targetFolder)
{
    if (!FileExists(originListFile))
        return std::nullopt;

    const TSectionKeys keys = TIniFile(originListFile).View().ReadWholeKeys(ListsSection);
    const AnsiString folder = AdjustTrailingDelimiter(targetFolder, true, '\\');
    TPlanReading reading;
    // Counted before the loop drops folder keys, so a dropped key still counts as read: five keys
    // with one ending in "\" give four rows but projectsRead 5.
    reading.projectsRead = keys.keys.size();
    reading.projectsInList = keys.total;
    reading.plan.reserve(keys.keys.size());
    for (const AnsiString& origin : keys.keys) {
        const AnsiString name = ExtractFileName(origin);
        // A key ending in a delimiter, "." or ".." names a folder, never a
        // project file, and its target would be the target folder itself or
        // the folder above it.
        if (name.empty() || name == "." || name == "..")
            continue;
        reading.plan.push_back({origin, folder + name});
    }
    return reading;
}

std::optional<MigrationPlan> BuildMigrationPlan(const AnsiString& originListFile, const AnsiString& targetFolder)
{
    auto reading = ReadMigrationPlan(originListFile, targetFolder);
    if (!reading)
        return std::nullopt;
    return std::move(reading->plan);
}

std::optional<AnsiString> UnreadProjectsMessage(const TPlanReading& reading)
{
    // Also keeps the unsigned subtraction below from wrapping; 300 read of 500 leaves 200.
    if (reading.projectsRead >= reading.projectsInList)
        return std::nullopt;
    return Ansi("移行元プロジェクトリストには " + std::to_string(reading.projectsInList) +
                " 個のプロジェクトがありますが，このツールで読み込めるのは最初の " +
                std::to_string(reading.projectsRead) + " 個だけです\r\n残りの " +
                std::to_string(reading.projectsInList - reading.projectsRead) +
                " 個のプロジェクトはこのツールでは移行できません(移行元プロジェクトリストファイルは変更されません)\r\n"
                "読み込めたプロジェクトの移行を続けます");
}

AnsiString UnreadProjectsCaption()
{
    return Ansi("プロジェクトリストの読み込み");
}
