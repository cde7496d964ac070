/*
 * Runs a whole migration: it looks at the origin list, collects the users, gives each selected one
 * a worker, then has the workers check, migrate and log. The trash step comes between migrating
 * and logging, so that the logs can carry its result. users_ is the shared state: a user's index
 * in it identifies that user to the worker in Check, Migrate and WriteLog, so the vector must not
 * change once ReadUsers has filled it. Each outcome goes through Take, which also gathers in read_
 * the identities of the files read, for the trash step. A stop request is remembered in
 * interrupted_ and decides the final result.
 */
#include "cli/CliMigration.h"

#include "migration/MigrationPlan.h"
#include "migration/MigrationRun.h"
#include "migration/NewCtrls.h"
#include "host/HostStatus.h"
#include "platform/CopyRecord.h"
#include "platform/PathResolver.h"
#include "platform/SysUtils.h"
#include "platform/WinPath.h"

#include <cstring>
#include <exception>
#include <set>

namespace {

bool HostFolderExists(const hostfile::THostPath& path)
{
    const auto status = hostfile::StatusOf(path);
    return status && status->kind == hostfile::TFileKind::Folder;
}

// Which prefix was looked for, when it gives no drive C:: where the
// drives come from is the first thing to check then.
std::string PrefixNote()
{
    const std::string prefix = winpath::WinePrefix().Text();
    if (prefix.empty())
        return "";   // the drives are the system's own (Windows): no prefix to name
    // A WINEPREFIX that is set but empty counts as unset.
    const char* from = std::getenv("WINEPREFIX") && *std::getenv("WINEPREFIX") ? "WINEPREFIX" : "WINEPREFIX unset";
    if (!HostFolderExists(hostfile::THostPath(prefix + "/dosdevices")))
        return " (no Wine prefix at " + prefix + " (" + from +
               "): it has no dosdevices folder, so the only drive is Z:, the root folder)";
    // Drive roots are indexed by letter from a, so C: is entry 2.
    if (!winpath::Drives().roots['c' - 'a'])
        return " (the Wine prefix " + prefix + " (" + from + ") has no drive C:)";
    return "";
}

// Why the origin list cannot be read, if it cannot. The plan's own reading
// never fails (a list it cannot read is an empty one), so the tool looks
// first: an empty plan from a list that is not there would be "done".
std::optional<std::string> OriginListProblem(const AnsiString& originList)
{
    const std::string shown = Utf8Text(originList);
    const auto host = winpath::HostPathOf(originList);
    if (!host)
        return "the origin list " + shown + " names no file on any drive" + PrefixNote();
    const auto status = hostfile::StatusOf(*host);
    if (!status)
        return "the origin list " + shown + " cannot be read: " + std::strerror(status.Error().code) + PrefixNote();
    if (status->kind != hostfile::TFileKind::File)
        return "the origin list " + shown + " is not a file";
    // A file can have a status and still refuse to be read, so reading is tested on its own. The
    // prefix note is left out here, since the drive and the file were found.
    if (const auto readable = hostfile::ReadableFileSize(*host); !readable)
        return "the origin list " + shown + " cannot be read: " + std::strerror(readable.Error().code);
    return std::nullopt;
}

bool Named(const std::vector<std::string>& names, const std::string& name)
{
    // Both sides are folded, so a name from the options need not be spelled exactly like the
    // folder.
    for (const std::string& n : names)
        if (winpath::FoldName(n) == winpath::FoldName(name))
            return true;
    return false;
}

} // namespace

// Members are built in the order the class declares them, not in the order of this list. local_
// takes dialogs_, so dialogs_ has to be declared before it.
TCliMigration::TCliMigration(const TCliOptions& options, TConsole& console, IAccounts& accounts,
                             const IStopRequest& stop)
    : options_(options),
      console_(console),
      accounts_(accounts),
      stop_(stop),
      dialogs_(options.replace, options.onNameClash, console, stop),
      local_(options, dialogs_, console, stop)
{
}

TCliReport TCliMigration::Run()
{
    const double began = SteadySeconds();
    const TScopedDialogs scope(dialogs_);
    report_ = TCliReport();
    report_.origin = options_.originList;
    // An exception ends the run as Failed, but the steps below still run, so the report keeps what
    // each user had reached by then.
    try {
        report_.result = Migrate();
    } catch (const std::exception& e) {
        Tell("internal-error", TSeverity::Error, std::string("the run cannot go on: ") + e.what());
        report_.result = TRunResult::Failed;
    }
    // Each worker ends here, and with it the locks on its users' folders.
    workers_.clear();
    // Clearing workers_ left the pointers to started workers in users_ dangling: from here on only
    // the reports may be touched, and users_ is emptied right after.
    for (TUser& user : users_)
        report_.users.push_back(std::move(user.report));
    users_.clear();
    // A stop overrides whatever Migrate returned, including the Failed of an exception.
    if (interrupted_) {
        report_.result = TRunResult::Interrupted;
        report_.signal = stop_.Signal();
    }
    report_.messages = console_.Told();
    report_.seconds = SteadySeconds() - began;
    // The move leaves report_ used up, which is why Run starts by giving it a fresh value.
    return std::move(report_);
}

void TCliMigration::Tell(const char* code, TSeverity severity, std::string text, const std::optional<std::string>& user)
{
    console_.Tell(Said(code, severity, user, std::move(text)));
}

bool TCliMigration::Stopped()
{
    // Once set, interrupted_ stays set. MigrateUsers sets it too, when a worker reports that it
    // was interrupted.
    if (stop_.Signal() != 0)
        interrupted_ = true;
    return interrupted_;
}

// The pointers lead into users_, so they hold only while nothing is added to or removed from it.
std::vector<TCliMigration::TUser*> TCliMigration::Selected()
{
    std::vector<TUser*> selected;
    for (TUser& user : users_)
        if (user.selected)
            selected.push_back(&user);
    return selected;
}

void TCliMigration::Take(TUser& user, TUserOutcome outcome)
{
    // The uid was set by StartWorkers and is carried over, because the outcome's report replaces
    // the old one whole. An outcome therefore has to bring the full report, rows included, and not
    // just what changed in its step.
    const auto uid = user.report.uid;
    user.report = std::move(outcome.report);
    user.report.uid = uid;
    read_.insert(read_.end(), outcome.read.begin(), outcome.read.end());
}

TRunResult TCliMigration::Migrate()
{
    if (const auto problem = OriginListProblem(options_.originList)) {
        Tell("origin-list-unreadable", TSeverity::Error, *problem);
        return TRunResult::BadInput;
    }
    if (!ReadUsers())
        return TRunResult::BadInput;
    if (Selected().empty()) {
        Tell("no-users", TSeverity::Error, "no user folder is left to migrate (--user, --exclude-user)");
        return TRunResult::Failed;
    }
    // With keepGoing, a worker that did not start costs only its own users: their refusal makes
    // CheckUsers mark them Failed, and the others go on.
    if (!StartWorkers() && !options_.keepGoing) {
        Tell("nothing-done", TSeverity::Error, "nothing was copied, registered or deleted");
        return TRunResult::Failed;
    }

    // Every user's plan and checks before anything is written.
    const bool clear = CheckUsers();
    // The last point at which a stop leaves every user's folder unwritten. It comes before the
    // test of clear, because a check cut short may still have clear as true.
    if (Stopped())
        return TRunResult::Interrupted;
    if (!clear && !options_.keepGoing) {
        // A dry run would not have deleted anything, so it lists no originals as kept.
        if (options_.deleteOriginals && !options_.dryRun)
            KeepOriginals("users-not-done", "the check of a user's plan refused it");
        Tell("nothing-done", TSeverity::Error, "nothing was copied, registered or deleted");
        return TRunResult::Failed;
    }
    // Reached with clear false only under keepGoing, and a dry run that found a refused user is
    // still a failure.
    if (options_.dryRun)
        return clear ? TRunResult::DryRun : TRunResult::Failed;

    MigrateUsers();

    // One selected user who is not Done makes ok false and so holds back the trash step for
    // everybody, also under keepGoing. With three users of whom one failed, done is 2 and every
    // original stays.
    bool ok = true;
    std::size_t done = 0;
    for (TUser* user : Selected())
        if (user->report.result == TUserResult::Done)
            ++done;
        else
            ok = false;
    std::optional<int> deleteResult;
    if (options_.deleteOriginals) {
        // Tested before ok, since a stop also leaves users not done and the kept files should name
        // the stop as their reason.
        if (Stopped()) {
            KeepOriginals("interrupted", "the run was stopped before the trash step");
        } else if (!ok) {
            std::string notDone;
            for (TUser* user : Selected())
                if (user->report.result != TUserResult::Done)
                    notDone += (notDone.empty() ? "" : ", ") + user->report.user + " (" +
                               UserResultName(user->report.result) + ")";
            KeepOriginals("users-not-done", "not every user who needs the originals is done: " + notDone);
            Tell("originals-kept", TSeverity::Error, "no original was sent to the trash: " + notDone +
                                                         " still need them");
        } else {
            int result = 0;
            // deleteResult gets a value only here, so a log can tell a trash step that ran and
            // returned 0 from one that never ran.
            ok = DeleteOriginals(result);
            deleteResult = result;
        }
    }

    // Each finished user's folder gets its log, also when a later user failed.
    ok = WriteLogs(deleteResult) && ok;
    // A stop during the trash step or the logs still counts, even when all the work was finished.
    if (Stopped())
        return TRunResult::Interrupted;
    if (!ok)
        return TRunResult::Failed;
    // Failure is ruled out by now, so Partial means that every selected user is done but the list
    // was longer than what could be read: 500 projects named and 320 read, for example.
    if (report_.projectsRead < report_.projectsNamed) {
        Tell("partial", TSeverity::Error,
             "partial: " + std::to_string(report_.projectsRead) + " of the " + std::to_string(report_.projectsNamed) +
                 " projects that the origin list names were read and migrated; the rest cannot be read through the "
                 "16,384 bytes in which Pelmor reads a list's keys");
        return TRunResult::Partial;
    }
    console_.Status("done: " + Counted(done, "user", "users") +
                    (options_.deleteOriginals ? ", originals in the trash" : ", originals kept"));
    return TRunResult::Done;
}

bool TCliMigration::ReadUsers()
{
    // A single target makes one user with an empty name, and --user and --exclude-user are not
    // looked at.
    if (!options_.allUsers) {
        TUser user;
        user.choice = {"", options_.target};
        users_.push_back(std::move(user));
        return true;
    }
    const winpath::TUserFolders folders = winpath::UserFolders();
    // Folders without a usable name are enough to go on: they become users with a refusal, so they
    // are reported instead of passed over.
    if (folders.users.empty() && folders.unnamed.empty()) {
        Tell("no-users", TSeverity::Error, "no user folder with an AppData folder in C:\\users" + PrefixNote());
        return false;
    }
    std::vector<std::string> found;
    const auto add = [&](const std::string& name, std::optional<AnsiString> target, std::optional<std::string> refusal) {
        found.push_back(name);
        TUser user;
        user.choice = {name, target};
        user.report.user = name;
        user.report.target = target.value_or(AnsiString());
        user.refusal = std::move(refusal);
        // Exclusion wins: a name given to both --user and --exclude-user is left out. Without any
        // --user, every folder that is not excluded is selected.
        user.selected = (options_.users.empty() || Named(options_.users, name)) && !Named(options_.excludedUsers, name);
        if (!user.selected)
            user.report.result = TUserResult::Skipped;
        users_.push_back(std::move(user));
    };
    for (const winpath::TUserFolder& folder : folders.users)
        add(AnsiToUtf8Lenient(folder.user), DefaultTargetFolder(folder.appDataFolder), std::nullopt);
    // The refusal counts only if the user stays selected. It then fails that user in CheckUsers,
    // which without keepGoing stops the run before anything is written.
    for (const std::string& name : folders.unnamed)
        add(name, std::nullopt,
            "the name of the user folder \"" + name + "\" of C:\\users has no Shift-JIS form, so Pelmor cannot name "
            "files in it (--exclude-user leaves it out)");

    // The loop goes on after an unknown name, so that one run tells all of them.
    bool known = true;
    for (const std::string& name : options_.users)
        if (!Named(found, name)) {
            Tell("no-such-user", TSeverity::Error,
                 "--user " + name + ": no user folder of that name with an AppData folder in C:\\users" +
                     PrefixNote());
            known = false;
        }
    // Only a warning, unlike an unknown --user: nobody is migrated or missed because of it.
    for (const std::string& name : options_.excludedUsers)
        if (!Named(found, name))
            Tell("unknown-excluded-user", TSeverity::Warning,
                 "--exclude-user " + name + ": no user folder of that name in C:\\users");
    if (!known)
        return false;
    if (options_.deleteOriginals && (!options_.users.empty() || !options_.excludedUsers.empty()))
        for (const TUser& user : users_)
            if (!user.selected) {
                Tell("delete-leaves-users-out", TSeverity::Warning,
                     "--delete sends the originals to the trash although some user folders are left out: they can "
                     "be migrated later only after the originals are restored from the trash");
                // The message is about the whole run and names no user, so one is enough.
                break;
            }
    return true;
}

bool TCliMigration::StartWorkers()
{
    bool ok = true;
    for (TUser* user : Selected()) {
        // The process's own uid is the starting value and is replaced below when another account
        // does the work.
        if (accounts_.HasIds())
            user->report.uid = accounts_.OwnUid();
        // Set before any continue, so every selected user has a worker pointer. A refused user
        // keeps this one but never reaches it, because CheckUsers marks the user Failed without
        // calling it and the later steps pass over Failed users.
        user->worker = &local_;
        if (user->refusal)
            continue;
        // Whose folder it is decides whose work it is.
        std::optional<hostfile::THostPath> host;
        // Without a target the Wine prefix stands in for the folder, but only if it has
        // dosdevices. If no host path comes out, the work stays in this process.
        if (user->choice.target)
            host = winpath::HostPathOf(*user->choice.target);
        else if (HostFolderExists(hostfile::THostPath(winpath::WinePrefix().Text() + "/dosdevices")))
            host = winpath::WinePrefix();
        const auto account = host ? accounts_.WorkAccount(host->Text()) : std::nullopt;
        if (!account)
            continue;
        const std::string who = user->choice.name.empty() ? account->name.value_or("") : user->choice.name;
        console_.Status((who.empty() ? "the user" : who) + ": works as " + account->Shown(), true);
        user->report.uid = account->uid;
        // One worker for each uid: two folders that belong to uid 1001 share a process. If the
        // start throws, the entry stays empty, and the next user with that uid tries again.
        auto& worker = workers_[account->uid];
        try {
            if (!worker)
                worker = accounts_.StartWorker(*account, options_, console_);
            user->worker = worker.get();
        } catch (const std::exception& e) {
            user->refusal = e.what();
            ok = false;
        }
    }
    return ok;
}

bool TCliMigration::CheckUsers()
{
    TSpaceTaken taken;
    bool clear = true;
    bool numbersKnown = false;
    for (TUser* user : Selected()) {
        // Users after the stop keep their result, and Migrate asks Stopped before it looks at the
        // value returned here.
        if (Stopped())
            break;
        if (user->refusal) {
            user->report.result = TUserResult::Failed;
            user->report.check = {"user-not-workable", *user->refusal};
            Tell("user-not-workable", TSeverity::Error, *user->refusal, user->report.user);
            clear = false;
            continue;
        }
        // The pointer difference is the user's index in users_, the same number that Migrate and
        // WriteLog pass later.
        TUserOutcome outcome = user->worker->Check(static_cast<std::size_t>(user - users_.data()), user->choice, taken);
        // Each check starts from what the ones before it have taken, so users who share a disk are
        // not each promised the same free space.
        taken = outcome.taken;
        // Taken from the first check that passes, since a refused one may not have got as far as
        // reading the list.
        if (outcome.ok && !numbersKnown) {
            numbersKnown = true;
            report_.projectsNamed = outcome.projectsNamed;
            report_.projectsRead = outcome.projectsRead;
            // The same list for every user: its shortfall is told once.
            if (const auto unread = UnreadProjectsMessage({{}, outcome.projectsRead, outcome.projectsNamed})) {
                TCliMessage message = Said("unread-projects", TSeverity::Warning, std::nullopt,
                                           Utf8Text(UnreadProjectsCaption() + ": " + *unread));
                message.english = "the origin list names more projects than the 16,384 bytes through which Pelmor "
                                  "reads a list's keys can hold: only the first ones are migrated";
                console_.Tell(message);
            }
        }
        // outcome.ok is on the left and read before the move below; the check itself has already
        // run, so an earlier refusal skips nothing.
        clear = outcome.ok && clear;
        Take(*user, std::move(outcome));
    }
    return clear;
}

void TCliMigration::MigrateUsers()
{
    bool failed = false;
    for (TUser* user : Selected()) {
        if (user->report.result != TUserResult::NotStarted)
            continue;   // refused by its check
        // Users passed over here stay NotStarted, which Migrate counts as not done, so the
        // originals are kept.
        if (Stopped() || (failed && !options_.keepGoing)) {
            Tell("not-started", TSeverity::Warning, interrupted_ ? "not started: the run was stopped"
                                                                 : "not started: an earlier user failed",
                 user->report.user);
            continue;
        }
        TUserOutcome outcome = user->worker->Migrate(static_cast<std::size_t>(user - users_.data()));
        failed = !outcome.ok || failed;
        Take(*user, std::move(outcome));
        // The worker may have seen the stop when this process did not, so its word is enough to
        // end the run.
        if (user->report.result == TUserResult::Interrupted)
            interrupted_ = true;
    }
}

bool TCliMigration::DeleteOriginals(int& deleteResult)
{
    // Every user's plan names the same originals: each goes once.
    TFileOperation floOpe;
    SetUpFileOperation(floOpe);
    std::set<TFileIdentity, TFileIdentity::TByFile> seen;
    winpath::TPathResolver resolver;
    // The kind is tested first, so a path that is gone is not added. Identity decides what is a
    // duplicate: two paths that lead to the same file are added once, under the path met first.
    for (const TUser& user : users_)
        for (const TRowReport& row : user.report.rows)
            for (const TFileReport& file : row.files)
                if (const TPathStatus status = PathStatus(file.from, resolver);
                    status.kind == TPathKind::File && seen.insert(status.id).second)
                    floOpe.FromFiles().Add(file.from);

    // Only a file as one of the copies read it goes.
    const shellop::TScopedCopyRecord record;
    // A copy may have been made in a worker's process, so the identities that came back with the
    // outcomes are entered in this process's record before DeleteFiles runs.
    for (const hostfile::TFileIdentity& read : read_)
        shellop::NoteCopied(read);
    dialogs_.SetContext({std::nullopt, "to the trash", "delete-error", "an original could not go to the trash"});
    // The copies may have left reasons under the same paths, and these would be given below as the
    // reason why an original stayed.
    dialogs_.ClearReasons();
    deleteResult = floOpe.DeleteFiles();
    // What is still in place decides which files are reported as deleted, not the result code:
    // after a trash step that ended early, the files already gone are listed as deleted and the
    // rest as kept.
    const std::vector<AnsiString> inPlace = OriginalsInPlace(floOpe);
    const std::set<AnsiString> stayed(inPlace.begin(), inPlace.end());
    for (const AnsiString& origin : floOpe.FromFiles()) {
        if (!stayed.count(origin)) {
            report_.deleted.push_back(origin);
            continue;
        }
        const auto reason = dialogs_.Reasons().find(origin);
        report_.kept.push_back({origin, "delete-error",
                                reason != dialogs_.Reasons().end() ? reason->second
                                                                   : std::string("the trash step ended before it")});
    }
    // Both have to hold: a result of 0 is no success while an original is still there.
    if (deleteResult == 0 && inPlace.empty())
        return true;
    Tell("originals-stay", TSeverity::Error,
         Counted(inPlace.size(), "original stays", "originals stay") + " in place; every copy is registered");
    return false;
}

void TCliMigration::KeepOriginals(const char* code, const std::string& reason)
{
    std::set<AnsiString> seen;
    // Duplicates are found by path here, and a path that no longer exists is not listed as kept.
    // The rows come from the users' reports, so the list is empty before CheckUsers has run.
    for (const TUser& user : users_)
        for (const TRowReport& row : user.report.rows)
            for (const TFileReport& file : row.files)
                if (seen.insert(file.from).second && FileExists(file.from))
                    report_.kept.push_back({file.from, code, reason});
}

bool TCliMigration::WriteLogs(std::optional<int> deleteResult)
{
    bool ok = true;
    for (TUser* user : Selected()) {
        if (user->report.result != TUserResult::Done)
            continue;
        TUserOutcome outcome = user->worker->WriteLog(static_cast<std::size_t>(user - users_.data()), deleteResult);
        // The call comes before this line, so one log that fails does not keep the next user's
        // from being written.
        ok = outcome.ok && ok;
        Take(*user, std::move(outcome));
    }
    return ok;
}
