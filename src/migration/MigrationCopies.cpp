#include "migration/MigrationCopies.h"

#include "platform/PathResolver.h"
#include "platform/SysUtils.h"
#include "store/ZPelmorProject.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// The run's own files in the target folder: no project may take their name.
bool IsRunFileName(const AnsiString& target)
{
    const AnsiString name = ExtractFileName(target);
    return SameTextAnsi(name, ProjectListFileName) || SameTextAnsi(name, MigrationLogFileName);
}

AnsiString Lines(const std::vector<AnsiString>& origins, const AnsiString& target)
{
    AnsiString text;
    for (const AnsiString& origin : origins)
        text += Ansi("移行元: ") + origin + "\r\n";
    return text + Ansi("移行先: ") + target;
}

// Works through the pairs of the rows one by one, remembering which file
// goes where, until one cannot go.
class TCopyPlanner {
public:
    explicit TCopyPlanner(TMigrationCopies& copies) : copies_(copies) {}

    // False when the migration must not go ahead.
    bool AddRow(const MigrationRow& row)
    {
        const TPathStatus project = PathStatus(row.origin, resolver_);
        if (project.kind == TPathKind::File) {
            const auto [kept, added] = rowOrigins_.try_emplace(project.id, copies_.rows.size());
            // The same project file under another spelling (a hard link of
            // another name): registered once, but files that lie only
            // beside this spelling are still the user's, and go with the
            // row kept, under their own names.
            if (!added)
                return AddSiblings(row, kept->second);
        }
        // Registered whether its file exists or not, so never under the
        // name of the run's own files.
        if (IsRunFileName(row.target))
            return Refuse(TPlanRefusal::TKind::RunFileName, {row.origin}, row.target);
        copies_.rows.push_back(row);
        return AddPair(row.origin, project, row.target, copies_.rows.size() - 1) &&
               AddSiblings(row, copies_.rows.size() - 1);
    }

    // What stands at each target now: nothing, or a file that no other pair
    // copies from (it would be written over before or after it is copied).
    // Nothing may go into a folder, or anything else but a file, that stands
    // where a file is to go; nor may the list and log be written there.
    bool CheckTargets(const AnsiString& targetFolder)
    {
        std::map<TFileIdentity, std::size_t, TFileIdentity::TByFile> origins;
        for (std::size_t i = 0; i < copies_.pairs.size(); ++i)
            origins.emplace(originIds_[i], i);
        for (std::size_t i = 0; i < copies_.pairs.size(); ++i) {
            const TCopyPair& pair = copies_.pairs[i];
            const TPathStatus target = PathStatus(pair.target, resolver_);
            if (target.kind == TPathKind::Missing)
                continue;
            if (target.kind != TPathKind::File)
                return Refuse(TPlanRefusal::TKind::NotAFile, {pair.origin}, pair.target);
            if (const auto it = origins.find(target.id); it != origins.end() && it->second != i)
                return Refuse(TPlanRefusal::TKind::SharedTarget, {copies_.pairs[it->second].origin, pair.origin},
                              pair.target);
        }
        for (const AnsiString& own : {TargetListFile(targetFolder), TargetLogFile(targetFolder)}) {
            const TPathKind kind = PathStatus(own, resolver_).kind;
            if (kind != TPathKind::File && kind != TPathKind::Missing)
                return Refuse(TPlanRefusal::TKind::NotAFile, {}, own);
        }
        return true;
    }

private:
    bool AddSiblings(const MigrationRow& row, std::size_t rowIndex)
    {
        for (const AnsiString& extension : kSiblingExtensions) {
            const AnsiString sibling = ChangeFileExt(row.origin, extension);
            if (!AddPair(sibling, PathStatus(sibling, resolver_), ChangeFileExt(row.target, extension), rowIndex))
                return false;
        }
        return true;
    }

    bool AddPair(const AnsiString& origin, const TPathStatus& file, const AnsiString& target, std::size_t rowIndex)
    {
        if (file.kind != TPathKind::File)
            return true;
        if (IsRunFileName(target))
            return Refuse(TPlanRefusal::TKind::RunFileName, {origin}, target);
        const auto [it, added] = targets_.try_emplace(resolver_.PlaceKey(target), copies_.pairs.size());
        if (!added) {
            if (originIds_[it->second].SameFile(file.id))
                return true;   // this file already goes there
            return Refuse(TPlanRefusal::TKind::SharedTarget, {copies_.pairs[it->second].origin, origin}, target);
        }
        copies_.pairs.push_back({origin, target, rowIndex});
        originIds_.push_back(file.id);
        return true;
    }

    bool Refuse(TPlanRefusal::TKind kind, std::vector<AnsiString> origins, const AnsiString& target)
    {
        copies_.refusal = TPlanRefusal {kind, std::move(origins), target};
        copies_.rows.clear();
        copies_.pairs.clear();
        return false;
    }

    TMigrationCopies& copies_;
    std::vector<TFileIdentity> originIds_;                   // of each pair
    std::map<TFileIdentity, std::size_t, TFileIdentity::TByFile> rowOrigins_;   // project files of the rows taken -> row
    std::unordered_map<std::string, std::size_t> targets_;   // place of each pair's target -> pair
    winpath::TPathResolver resolver_;                        // of every path of the plan
};

} // namespace

AnsiString TPlanRefusal::Message() const
{
    switch (kind) {
    case TKind::SharedTarget:
        return Ansi("次のファイルは移行先が同じファイルになるため，移行できません\r\n\r\n") + Lines(origins, target) +
               Ansi("\r\n\r\n何も移行していません。設定を確認して下さい");
    case TKind::RunFileName:
        return Ansi("次のファイルは移行先で移行ツールのファイル(_pelmor.prj，tarvex.txt)と同じ名前になるため，"
                    "移行できません\r\n\r\n") +
               Lines(origins, target) + Ansi("\r\n\r\n何も移行していません。設定を確認して下さい");
    case TKind::NotAFile:
        return Ansi("移行先の ") + target +
               Ansi(" はファイルではないため，移行できません\r\n同じ名前のフォルダなどを移動してから，"
                    "もう一度実行して下さい\r\n\r\n何も移行していません");
    }
    return AnsiString();
}

AnsiString TPlanRefusal::Caption() const
{
    return kind == TKind::NotAFile ? Ansi("コピーエラー") : Ansi("移行先の重複");
}

TMigrationCopies PlanMigrationCopies(const MigrationPlan& rows, const AnsiString& targetFolder)
{
    TMigrationCopies copies;
    TCopyPlanner planner(copies);
    for (const MigrationRow& row : rows)
        if (!planner.AddRow(row))
            return copies;
    planner.CheckTargets(targetFolder);
    return copies;
}

std::vector<TExistingTarget> ExistingTargets(const std::vector<TCopyPair>& pairs)
{
    std::vector<TExistingTarget> existing;
    winpath::TPathResolver resolver;
    for (const TCopyPair& pair : pairs) {
        const TPathStatus target = PathStatus(pair.target, resolver);
        if (target.kind == TPathKind::Missing)
            continue;
        const TPathStatus origin = PathStatus(pair.origin, resolver);
        existing.push_back({pair, origin.kind != TPathKind::Missing && origin.id.SameFile(target.id)});
    }
    return existing;
}

bool IsWholeCopy(const TPathStatus& origin, const TPathStatus& target)
{
    const std::int64_t apart = target.id.modifiedNs - origin.id.modifiedNs;
    return origin.kind == TPathKind::File && target.kind == TPathKind::File && !target.id.SameFile(origin.id) &&
           target.id.size == origin.id.size && apart > -2'000'000'000 && apart < 2'000'000'000;
}

AnsiString TargetListFile(const AnsiString& targetFolder)
{
    return AdjustTrailingDelimiter(targetFolder, true, '\\') + ProjectListFileName;
}

AnsiString TargetLogFile(const AnsiString& targetFolder)
{
    return AdjustTrailingDelimiter(targetFolder, true, '\\') + MigrationLogFileName;
}
