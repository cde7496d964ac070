#include "cli/UserWork.h"

#include "cli/Console.h"
#include "migration/MigrationPlan.h"
#include "migration/MigrationRun.h"
#include "migration/NewCtrls.h"
#include "platform/CopyRecord.h"
#include "platform/IniFile.h"
#include "platform/SysUtils.h"
#include "platform/WinPath.h"
#include "store/ZPelmorProject.h"

#include <exception>
#include <unordered_map>
#include <unordered_set>

namespace {

// What each check refusal is, in English, beside its Japanese text.
const char* CheckEnglish(TCheckCode code)
{
    switch (code) {
    case TCheckCode::SharedTarget:
        return "two different files would become one target file";
    case TCheckCode::RunFileName:
        return "a target would be the run's own list or log";
    case TCheckCode::NotAFile:
        return "a folder or something else that is not a file stands where a file is to go";
    case TCheckCode::DanglingLink:
        return "a link that leads nowhere stands at a target";
    case TCheckCode::OriginUnreadable:
        return "a file to copy cannot be read";
    case TCheckCode::TargetFolderUncreatable:
        return "the target folder is missing and cannot be made";
    case TCheckCode::TargetNotWritable:
        return "a folder or file that the run writes may not be written";
    case TCheckCode::ReadOnlyFileSystem:
        return "the target is on a file system mounted read-only";
    case TCheckCode::NoSpace:
        return "too little free space for the copies";
    case TCheckCode::KeyNotStorable:
        return "a target cannot be a key of the project list";
    case TCheckCode::ListTooLong:
        return "Pelmor could not read the whole target list afterwards";
    case TCheckCode::NameClash:
        return "a project name would be borne by two projects";
    case TCheckCode::TargetBusy:
        return "another migration into the target folder is under way";
    case TCheckCode::TargetUnlockable:
        return "the target folder cannot be locked against other migrations";
    case TCheckCode::NothingToMigrate:
        return "there is no file to copy";
    }
    return "the check of the plan refuses it";
}

} // namespace

void SetUpFileOperation(TFileOperation& floOpe)
{
    floOpe.SetOptions({fofMultiDestFiles, fofAllowUndo, fofFilesOnly, fofNoConfirmMkdir});
    floOpe.SetTitle(Ansi("プロジェクトファイルの移行"));
}

TUserWork::TUserWork(const TCliOptions& options, TUserChoice choice, TCliDialogs& dialogs, IRunEvents& events,
                     const IStopRequest& stop)
    : options_(options), choice_(std::move(choice)), dialogs_(dialogs), events_(events), stop_(stop)
{
}

void TUserWork::Tell(const char* code, TSeverity severity, std::string text, const char* english)
{
    TCliMessage message = Said(code, severity, report_.user, std::move(text));
    if (english)
        message.english = english;
    events_.Tell(message);
}

void TUserWork::SetContext(const char* activity, const char* errorCode, const char* english)
{
    dialogs_.SetContext({report_.user, report_.user + ": " + activity, errorCode, english});
}

void TUserWork::NoteTime(double began)
{
    report_.seconds += SteadySeconds() - began;
}

TUserOutcome TUserWork::Outcome(bool ok)
{
    TUserOutcome outcome;
    outcome.report = report_;
    outcome.ok = ok;
    outcome.read = std::move(read_);
    read_.clear();
    return outcome;
}

TUserOutcome TUserWork::Check(const TSpaceTaken& taken)
{
    // Each step holds the user's target folder (the check takes its lock)
    // and looks at the same paths again and again: each is looked up once.
    const winpath::TScopedResolutions resolutions;
    const double began = SteadySeconds();
    report_.user = choice_.name.empty() ? Utf8Text(winpath::CurrentUserName()) : choice_.name;
    report_.target = choice_.target.value_or(DefaultTargetFolder(winpath::AppDataFolder()));
    SetContext("check", "check-error", "the check of the plan reports an error");

    const auto reading = ReadMigrationPlan(options_.originList, report_.target);
    if (!reading) {
        report_.result = TUserResult::Failed;
        report_.check = {"origin-list-unreadable", "the origin list cannot be read"};
        Tell("origin-list-unreadable", TSeverity::Error,
             "the origin list " + Utf8Text(options_.originList) + " cannot be read as this user");
        NoteTime(began);
        TUserOutcome outcome = Outcome(false);
        outcome.taken = taken;
        return outcome;
    }

    TPlanChecker checker(taken);
    checker.CountIdenticalAsCopied(true);
    std::vector<std::uint64_t> sizes;
    bool clear = false;
    // Held from the check to the end of the run, as the wizard holds it.
    if (const auto busy = lock_.Take(report_.target)) {
        Refuse(*busy);
    } else {
        TPlanCheck check = checker.Check(reading->plan, report_.target);
        sizes = std::move(check.sizes);
        copies_ = std::move(check.copies);
        identical_ = std::move(check.identical);
        identical_.resize(copies_.pairs.size());
        if (check.problem)
            Refuse(*check.problem);
        else if (const auto clash = NameClashProblem(check.nameClashes))
            Refuse(*clash);
        else
            clear = true;
    }

    if (clear) {
        for (const MigrationRow& row : copies_.rows)
            report_.rows.push_back({row.origin, row.target, {}, false});
        existed_.assign(copies_.pairs.size(), false);
        std::size_t replaced = 0;
        std::size_t same = 0;
        for (std::size_t i = 0; i < copies_.pairs.size(); ++i) {
            const TCopyPair& pair = copies_.pairs[i];
            TRowReport& row = report_.rows[pair.row];
            fileOf_.emplace_back(pair.row, row.files.size());
            TFileReport file {pair.origin, pair.target, TFileStatus::NotCopied, i < sizes.size() ? sizes[i] : 0, {}};
            if (identical_[i]) {
                file.status = TFileStatus::Identical;
                read_.push_back(*identical_[i]);
                ++same;
            }
            row.files.push_back(std::move(file));
        }
        const char* refusal = nullptr;
        std::unordered_set<AnsiString> there;
        for (const TExistingTarget& existing : ExistingTargets(PairsToCopy())) {
            there.insert(existing.pair.target);
            if (existing.sameFile) {
                refusal = "own-origin";
                Tell("own-origin", TSeverity::Error,
                     Utf8Text(existing.pair.target) + " is its own origin: the target folder holds the originals");
                clear = false;
            } else if (options_.replace == TReplacePolicy::Never) {
                Tell("target-exists", TSeverity::Error,
                     "the target " + Utf8Text(existing.pair.target) +
                         " already exists with other bytes (--replace always replaces it)");
                refusal = refusal ? refusal : "target-exists";
                clear = false;
            } else {
                ++replaced;
            }
        }
        for (std::size_t i = 0; i < copies_.pairs.size(); ++i)
            existed_[i] = !identical_[i] && there.count(copies_.pairs[i].target) > 0;
        if (!clear) {
            report_.check = {refusal, std::string(refusal) == "own-origin"
                                          ? "the target folder holds the originals"
                                          : "a file with other bytes is already at a target (--replace never)"};
        } else {
            if (same > 0)
                Tell("already-copied", TSeverity::Note,
                     Counted(same, "file is", "files are") + " already at the target with the same bytes: not copied again");
            if (replaced > 0)
                Tell("will-replace", TSeverity::Warning,
                     Counted(replaced, "file", "files") + " already at the target will be replaced (--replace always)");
        }
        events_.Status(report_.user + ": " + Counted(report_.rows.size(), "project", "projects") + ", " +
                       Counted(copies_.pairs.size(), "file", "files") + " into " + Utf8Text(report_.target));
    }
    report_.result = clear ? (options_.dryRun ? TUserResult::Planned : TUserResult::NotStarted) : TUserResult::Failed;
    if (!clear)
        lock_.Release();
    NoteTime(began);
    TUserOutcome outcome = Outcome(clear);
    outcome.taken = checker.Taken();
    outcome.projectsRead = reading->projectsRead;
    outcome.projectsNamed = reading->projectsInList;
    return outcome;
}

bool TUserWork::Refuse(const TPlanProblem& problem)
{
    const char* code = CheckCodeName(problem.code);
    Tell(code, TSeverity::Error, Utf8Text(problem.caption + ": " + problem.message), CheckEnglish(problem.code));
    report_.check = {code, Utf8Text(problem.message)};
    return false;
}

// The clashes that the policy does not settle: with fail, every one; with
// rename, those between projects the target list already holds, which
// could only be settled by renaming one of the user's own projects.
std::optional<TPlanProblem> TUserWork::NameClashProblem(const std::vector<TNameClash>& clashes)
{
    std::vector<TNameClash> refused;
    for (const TNameClash& clash : clashes)
        if (options_.onNameClash == TClashPolicy::Fail || !clash.incoming)
            refused.push_back(clash);
    if (refused.empty())
        return std::nullopt;
    if (options_.onNameClash == TClashPolicy::Fail)
        Tell("name-clash-policy", TSeverity::Note,
             "name clash: --on-name-clash rename gives each migrated project whose name is taken the first free "
             "number");
    else
        Tell("name-clash-policy", TSeverity::Note,
             "name clash: the target list already holds two projects of one name; --on-name-clash rename renames "
             "only the projects it migrates, never those already there");
    return NameClashes(refused);
}

std::vector<TCopyPair> TUserWork::PairsToCopy() const
{
    std::vector<TCopyPair> pairs;
    for (std::size_t i = 0; i < copies_.pairs.size(); ++i)
        if (!identical_[i])
            pairs.push_back(copies_.pairs[i]);
    return pairs;
}

TUserOutcome TUserWork::Migrate()
{
    const winpath::TScopedResolutions resolutions;
    const double began = SteadySeconds();
    const std::vector<TCopyPair> toCopy = PairsToCopy();
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < copies_.pairs.size(); ++i)
        if (!identical_[i])
            indexes.push_back(i);

    TFileOperation floOpe;
    SetUpFileOperation(floOpe);
    SetContext("copy", "copy-error", "a file could not be copied to its target");
    std::unordered_map<AnsiString, std::uint64_t> sizes;
    for (std::size_t i : indexes)
        sizes[copies_.pairs[i].origin] = report_.rows[fileOf_[i].first].files[fileOf_[i].second].bytes;
    dialogs_.SetSizes(std::move(sizes));
    dialogs_.ClearReasons();
    int copied = 0;
    {
        const shellop::TScopedCopyRecord record;
        if (!toCopy.empty()) {
            PlanCopies(toCopy, floOpe);
            copied = floOpe.CopyFiles();
        }
        read_.insert(read_.end(), record.Noted().begin(), record.Noted().end());
    }
    dialogs_.SetSizes({});

    // Each file as the copy left it.
    bool whole = true;
    for (std::size_t k = 0; k < toCopy.size(); ++k) {
        const auto [row, index] = fileOf_[indexes[k]];
        TFileReport& file = report_.rows[row].files[index];
        TFileOperation one;
        one.FromFiles().Add(toCopy[k].origin);
        one.ToFiles().Add(toCopy[k].target);
        const auto reason = dialogs_.Reasons().find(toCopy[k].origin);
        if (!FirstUnconfirmedCopy(one)) {
            file.status = existed_[indexes[k]] ? TFileStatus::Replaced : TFileStatus::Copied;
            events_.Status(report_.user + ": " + FileStatusName(file.status) + " " + Utf8Text(file.from) + " -> " +
                               Utf8Text(file.to) + " (" + ByteCount(file.bytes) + ")",
                           true);
            continue;
        }
        whole = false;
        if (reason != dialogs_.Reasons().end()) {
            file.status = TFileStatus::Failed;
            file.reason = reason->second;
        } else if (copied != 0 && !dialogs_.Reasons().empty()) {
            file.status = TFileStatus::NotCopied;   // the copy stopped at an earlier file
        } else if (stop_.Signal() != 0) {
            file.status = TFileStatus::NotCopied;
        } else {
            file.status = TFileStatus::Failed;
            file.reason = "not at its target as copied";
        }
    }

    const bool stopped = stop_.Signal() != 0;
    if (copied != 0 || !whole) {
        if (stopped) {
            report_.result = TUserResult::Interrupted;
            Tell("interrupted", TSeverity::Error,
                 "stopped after the file being copied; the files copied stay at their targets, nothing was "
                 "registered, and a run with the same options goes on from here");
        } else {
            report_.result = TUserResult::Failed;
            Tell("copy-failed", TSeverity::Error, Utf8Text(CopyErrorCaption() + ": " + CopyErrorText()),
                 "the copy did not complete: files already copied stay at their targets, nothing was registered");
        }
        NoteTime(began);
        return Outcome(false);
    }
    if (stopped) {
        report_.result = TUserResult::Interrupted;
        Tell("interrupted", TSeverity::Error,
             "stopped before the registration; every file is at its target, and a run with the same options "
             "registers them");
        NoteTime(began);
        return Outcome(false);
    }

    const AnsiString listFile = TargetListFile(report_.target);
    const auto listed = [&] {
        std::unordered_set<std::string> keys;
        for (const AnsiString& key : TIniFile(listFile).View().ReadWholeKeys(ListsSection).keys)
            keys.insert(FoldAnsiCase(key));
        return keys;
    };
    // A run again after this user was migrated whole registers nothing:
    // the registration would save every project of the list again, and a
    // project saved again no longer holds its origin's bytes.
    if (toCopy.empty()) {
        const auto keys = listed();
        bool all = true;
        for (const MigrationRow& row : copies_.rows)
            all = all && keys.count(FoldAnsiCase(row.target)) > 0;
        if (all) {
            for (TRowReport& row : report_.rows)
                row.registered = true;
            events_.Status(report_.user + ": every project is already at its target and registered");
            report_.result = TUserResult::Done;
            NoteTime(began);
            return Outcome(true);
        }
    }
    events_.Status(report_.user + ": registering " + Counted(copies_.rows.size(), "project", "projects") + " in " +
                   Utf8Text(listFile));
    SetContext("register", "registration-error", "registering the projects in the target list reports an error");
    bool registered = true;
    events_.ProgressBegin({report_.user + ": register", "projects", copies_.rows.size(), 0});
    try {
        RegisterProjects(copies_.rows, report_.target, [&](std::size_t added) {
            if (added > 0)
                events_.ProgressStep(Utf8Text(copies_.rows[added - 1].target), 0);
        });
    } catch (const std::exception& e) {
        events_.ProgressEnd();
        Tell("registration-failed", TSeverity::Error,
             "registration in " + Utf8Text(listFile) + " failed: " + Utf8Text(e.what()),
             "registering the projects in the target list failed; the copies stay, no original was deleted");
        registered = false;
    }
    events_.ProgressEnd();
    dialogs_.SettleRename();

    // What the list holds now, read whole, whether the registration went
    // through or not.
    const auto keys = listed();
    for (TRowReport& row : report_.rows)
        row.registered = keys.count(FoldAnsiCase(row.target)) > 0;
    report_.result = registered ? TUserResult::Done : TUserResult::Failed;
    NoteTime(began);
    return Outcome(registered);
}

TUserOutcome TUserWork::WriteLog(std::optional<int> deleteResult)
{
    const double began = SteadySeconds();
    TFileOperation floOpe;
    PlanCopies(copies_.pairs, floOpe);
    SetContext("log", "log-error", "the log cannot be written");
    const std::vector<AnsiString> lines = BuildMigrationLog(floOpe, deleteResult);
    bool ok = true;
    if (!DirectoryExists(report_.target)) {
        Tell("no-log", TSeverity::Warning, "no log: the target folder " + Utf8Text(report_.target) + " does not exist");
    } else {
        try {
            report_.log = SaveMigrationLog(lines, report_.target);
            events_.Status(report_.user + ": log " + Utf8Text(*report_.log), true);
        } catch (const std::exception& e) {
            Tell("log-failed", TSeverity::Error, Utf8Text(e.what()), "the log cannot be written");
            ok = false;
        }
    }
    NoteTime(began);
    return Outcome(ok);
}
