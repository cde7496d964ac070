#include "migration/PlanCheck.h"

#include "host/HostCompare.h"
#include "host/HostFile.h"
#include "host/HostStatus.h"
#include "migration/NameClashes.h"
#include "platform/IniFile.h"
#include "platform/PathResolver.h"
#include "platform/ShellFileOperation.h"
#include "platform/SysUtils.h"
#include "store/ZPelmorProject.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

using hostfile::TEntryKind;

// Kept free beyond the files themselves: the settings that registration
// rewrites, the log, and the file system's own records of the new files.
constexpr std::uint64_t kSpaceMargin = 1 << 20;

std::uint64_t RoundUp(std::uint64_t bytes, std::uint64_t unit)
{
    return unit == 0 ? bytes : (bytes + unit - 1) / unit * unit;
}

AnsiString NamesNothing()
{
    return Ansi("どのドライブのファイルも指していません。");
}

// One target folder of the plan, as the checks found it.
struct TFolder {
    AnsiString windows;
    bool exists = false;        // else it is to be made, and nothing stands in it yet
    hostfile::TSpace space;
    bool spaceKnown = false;
    std::uint64_t needed = 0;   // bytes this plan writes there
};

// One check of one plan.
class TCheckRun {
public:
    TCheckRun(const AnsiString& targetFolder, TPlanCheck& check) : targetFolder_(targetFolder), check_(check) {}

    std::optional<TPlanProblem> Origins()
    {
        for (const TCopyPair& pair : check_.copies.pairs) {
            const auto host = resolver_.HostPath(pair.origin);
            if (!host)
                return OriginUnreadable(pair.origin, NamesNothing());
            const auto size = hostfile::ReadableFileSize(*host);
            if (!size)
                return OriginUnreadable(pair.origin, FileErrorReason(size.Error().code));
            sizes_.push_back(*size);
        }
        return std::nullopt;
    }

    // The pairs whose target already holds its origin's bytes. A target
    // that cannot be read is not one of them: the checks below see to it.
    void Identical()
    {
        check_.identical.assign(check_.copies.pairs.size(), std::nullopt);
        // A target folder still to be made holds nothing yet.
        std::unordered_map<std::string, bool> folderExists;
        for (std::size_t i = 0; i < check_.copies.pairs.size(); ++i) {
            const TCopyPair& pair = check_.copies.pairs[i];
            const AnsiString folder = ExtractFilePath(pair.target);
            const auto known = folderExists.find(FoldAnsiCase(folder));
            const bool exists =
                known != folderExists.end()
                    ? known->second
                    : (folderExists[FoldAnsiCase(folder)] = PathStatus(folder, resolver_).kind == TPathKind::Folder);
            if (!exists)
                continue;
            const auto origin = resolver_.HostPath(pair.origin);
            const auto target = resolver_.HostPath(pair.target);
            if (!origin || !target)
                continue;
            const auto kind = hostfile::KindAt(*target);
            if (!kind || *kind != TEntryKind::File)
                continue;
            if (auto same = hostfile::SameBytes(*origin, *target); same && *same)
                check_.identical[i] = **same;
        }
    }

    // Every folder that the run writes into: it must exist or be makeable,
    // and take new files.
    std::optional<TPlanProblem> Folders()
    {
        if (auto problem = Folder(AdjustTrailingDelimiter(targetFolder_, true, '\\')))
            return problem;
        for (const TCopyPair& pair : check_.copies.pairs)
            if (auto problem = Folder(ExtractFilePath(pair.target)))
                return problem;
        return std::nullopt;
    }

    // Every file that the run writes: nothing but a file may stand there,
    // and a file there must be one this process may replace.
    std::optional<TPlanProblem> Files()
    {
        for (std::size_t i = 0; i < check_.copies.pairs.size(); ++i) {
            const TCopyPair& pair = check_.copies.pairs[i];
            TFolder& folder = folders_[FoldAnsiCase(ExtractFilePath(pair.target))];
            if (i < check_.identical.size() && check_.identical[i])
                continue;   // nothing is written there
            if (folder.exists)
                if (auto problem = File(pair.target))
                    return problem;
            folder.needed += RoundUp(sizes_[i], folder.space.blockSize);
        }
        if (folders_[FoldAnsiCase(AdjustTrailingDelimiter(targetFolder_, true, '\\'))].exists)
            for (const AnsiString& own : {TargetListFile(targetFolder_), TargetLogFile(targetFolder_)})
                if (auto problem = File(own))
                    return problem;
        return std::nullopt;
    }

    // What registration rewrites besides the list: each project that the
    // list holds is saved again.
    std::optional<TPlanProblem> ListedProjects()
    {
        listed_ = TIniFile(TargetListFile(targetFolder_)).View().ReadWholeKeys(ListsSection);
        std::unordered_set<std::string> copied;
        for (const TCopyPair& pair : check_.copies.pairs)
            copied.insert(FoldAnsiCase(pair.target));
        for (const AnsiString& key : listed_.keys) {
            if (copied.count(FoldAnsiCase(key)) || PathStatus(key, resolver_).kind != TPathKind::File)
                continue;
            if (auto problem = Replaceable(key))
                return problem;
        }
        return std::nullopt;
    }

    // Each row's target becomes a key of the list, as it is, and Pelmor
    // reads the list's keys through a buffer of 16,384 bytes: a list that
    // needs more is one it cannot show whole.
    std::optional<TPlanProblem> ListKeys()
    {
        for (const MigrationRow& row : check_.copies.rows)
            if (!KeyStoresWhole(ListsSection, row.target))
                return KeyNotStorable(row.target);
        const AnsiString listFile = TargetListFile(targetFolder_);
        if (listed_.total > listed_.keys.size())
            return ListTooLong(listFile, 0, check_.copies.rows.size());
        std::unordered_set<std::string> present;
        for (const AnsiString& key : listed_.keys)
            present.insert(FoldAnsiCase(key));
        std::vector<AnsiString> after = listed_.keys;
        std::size_t added = 0;
        for (const MigrationRow& row : check_.copies.rows) {
            if (present.insert(FoldAnsiCase(row.target)).second) {
                after.push_back(row.target);
                ++added;
            }
        }
        const std::size_t whole = KeysListedWhole(after);
        if (whole < after.size())
            return ListTooLong(listFile, whole - listed_.keys.size(), added);
        listBytes_ = 0;
        for (const AnsiString& key : after)
            listBytes_ += key.size() + 4;   // "=1" and the line end
        return std::nullopt;
    }

    // The copies, and what the list and the log add, on each file system
    // with what the plans checked before took from it.
    std::optional<TPlanProblem> Space(std::map<std::uint64_t, std::uint64_t>& taken)
    {
        TFolder& target = folders_[FoldAnsiCase(AdjustTrailingDelimiter(targetFolder_, true, '\\'))];
        std::uint64_t logBytes = 1024;
        for (const TCopyPair& pair : check_.copies.pairs)
            logBytes += pair.origin.size() + pair.target.size() + 10;
        target.needed += RoundUp(listBytes_, target.space.blockSize) + RoundUp(logBytes, target.space.blockSize);

        std::map<std::uint64_t, std::pair<std::uint64_t, const TFolder*>> perFileSystem;
        for (const auto& [key, folder] : folders_) {
            if (!folder.spaceKnown)
                continue;
            auto& [bytes, first] = perFileSystem[folder.space.fileSystem];
            bytes += folder.needed;
            if (!first)
                first = &folder;
        }
        for (const auto& [fileSystem, need] : perFileSystem) {
            const std::uint64_t needed = need.first + taken[fileSystem] + kSpaceMargin;
            if (needed > need.second->space.available)
                return NoSpace(need.second->windows, needed, need.second->space.available);
        }
        for (const auto& [fileSystem, need] : perFileSystem)
            taken[fileSystem] += need.first;
        return std::nullopt;
    }

    const std::vector<AnsiString>& ListedKeys() const { return listed_.keys; }
    const std::vector<std::uint64_t>& Sizes() const { return sizes_; }

private:
    std::optional<TPlanProblem> Folder(const AnsiString& windows)
    {
        const auto [it, added] = folders_.try_emplace(FoldAnsiCase(windows));
        if (!added)
            return std::nullopt;
        TFolder& folder = it->second;
        folder.windows = windows;
        const auto host = resolver_.HostPath(windows);
        if (!host)
            return TargetFolderUncreatable(windows, Ansi("どのドライブのフォルダも指していません。"));
        const auto nearest = hostfile::NearestFolder(*host);
        if (!nearest) {
            if (nearest.Error().code == ENOTDIR)
                return TargetFolderUncreatable(
                    windows, Ansi("途中に同じ名前のファイル(または行き先のないリンク)があります。"));
            return TargetFolderUncreatable(windows, FileErrorReason(nearest.Error().code));
        }
        folder.exists = *nearest == *host;
        if (const auto may = hostfile::MayCreateIn(*nearest); !may) {
            if (may.Error().code == EROFS)
                return ReadOnlyFileSystem(windows);
            if (folder.exists)
                return TargetNotWritable(windows, FileErrorReason(may.Error().code));
            return TargetFolderUncreatable(windows, FileErrorReason(may.Error().code));
        }
        if (auto space = hostfile::SpaceAt(*nearest)) {
            folder.space = *space;
            folder.spaceKnown = true;
        }
        return std::nullopt;
    }

    std::optional<TPlanProblem> File(const AnsiString& windows)
    {
        const auto host = resolver_.HostPath(windows);
        if (!host)
            return TargetNotWritable(windows, NamesNothing());
        const auto kind = hostfile::KindAt(*host);
        if (!kind)
            return TargetNotWritable(windows, FileErrorReason(kind.Error().code));
        switch (*kind) {
        case TEntryKind::Missing:
            return std::nullopt;
        case TEntryKind::DanglingLink:
            return DanglingLinkAtTarget(windows);
        case TEntryKind::File:
            return Replaceable(windows);
        case TEntryKind::Folder:
        case TEntryKind::Other:
            break;
        }
        return FromRefusal({TPlanRefusal::TKind::NotAFile, {}, windows});
    }

    // A file that the run replaces: the write's own rule, on the file that
    // a write would replace (a link's final target).
    std::optional<TPlanProblem> Replaceable(const AnsiString& windows)
    {
        const auto host = resolver_.HostPath(windows);
        if (!host)
            return TargetNotWritable(windows, NamesNothing());
        const auto prepared = hostfile::PrepareReplace(*host);
        if (prepared)
            return std::nullopt;
        if (prepared.Error().code == EROFS)
            return ReadOnlyFileSystem(windows);
        return TargetNotWritable(windows, FileErrorReason(prepared.Error().code));
    }

    AnsiString targetFolder_;
    TPlanCheck& check_;
    std::vector<std::uint64_t> sizes_;                  // of each pair's origin
    std::map<std::string, TFolder> folders_;            // by folded Windows text
    winpath::TPathResolver resolver_;                   // of every path the check looks at
    TSectionKeys listed_;
    std::uint64_t listBytes_ = 0;
};

} // namespace

TPlanCheck TPlanChecker::Check(const MigrationPlan& rows, const AnsiString& targetFolder)
{
    TPlanCheck check;
    check.copies = PlanMigrationCopies(rows, targetFolder);
    if (check.copies.refusal) {
        check.problem = FromRefusal(*check.copies.refusal);
        return check;
    }
    // A run that copies nothing would only rewrite the list and replace
    // the last log with an empty one.
    if (check.copies.pairs.empty()) {
        check.problem = NothingToMigrate();
        return check;
    }
    TCheckRun run(targetFolder, check);
    if ((check.problem = run.Origins()))
        return check;
    check.sizes = run.Sizes();
    if (countIdentical_)
        run.Identical();
    if (!(check.problem = run.Folders()) && !(check.problem = run.Files()) && !(check.problem = run.ListedProjects()) &&
        !(check.problem = run.ListKeys()) && !(check.problem = run.Space(taken_)))
        check.nameClashes = FindNameClashes(check.copies.rows, run.ListedKeys());
    return check;
}

TPlanCheck CheckMigrationPlan(const MigrationPlan& rows, const AnsiString& targetFolder)
{
    return TPlanChecker().Check(rows, targetFolder);
}
