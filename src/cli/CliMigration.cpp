#include "cli/CliMigration.h"

#include "migration/MigrationPlan.h"
#include "migration/MigrationRun.h"
#include "migration/NewCtrls.h"
#include "platform/CopyRecord.h"
#include "platform/SysUtils.h"
#include "platform/WinPath.h"
#include "store/ZPelmorProject.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <set>
#include <string>

namespace {

AnsiString Count(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Why the origin list cannot be read, if it cannot. The plan's own reading
// never fails (a list it cannot read is an empty one), so the tool looks
// first: an empty plan from a list that is not there would be "done".
std::optional<AnsiString> OriginListProblem(const AnsiString& originList)
{
    const auto host = winpath::ToHostPath(originList);
    if (!host)
        return "the origin list " + originList + " names no file on any drive";
    struct stat st {};
    if (::stat(host->c_str(), &st) != 0)
        return "the origin list " + originList + " cannot be read: " + std::strerror(errno);
    if (!S_ISREG(st.st_mode))
        return "the origin list " + originList + " is not a file";
    const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "the origin list " + originList + " cannot be read: " + std::strerror(errno);
    ::close(fd);
    return std::nullopt;
}

// The file operation as the tool runs it: like the wizard's, with the
// progress shown and target folders made without asking.
void SetUpFileOperation(TFileOperation& floOpe)
{
    floOpe.SetOptions({fofMultiDestFiles, fofAllowUndo, fofFilesOnly, fofNoConfirmMkdir});
    floOpe.SetTitle(Ansi("プロジェクトファイルの移行"));
}

} // namespace

TCliMigration::TCliMigration(const TCliOptions& options, TConsole& console)
    : options_(options), console_(console), dialogs_(options.replace, options.onNameClash, console)
{
}

TCliReport TCliMigration::Run()
{
    const TScopedDialogs scope(dialogs_);
    report_ = TCliReport();
    report_.origin = options_.originList;
    report_.result = Migrate();
    for (TUser& user : users_)
        report_.users.push_back(std::move(user.report));
    users_.clear();
    report_.messages = console_.Messages();
    return std::move(report_);
}

TRunResult TCliMigration::Migrate()
{
    if (const auto problem = OriginListProblem(options_.originList)) {
        console_.Tell(*problem);
        return TRunResult::BadInput;
    }
    if (!ReadUsers())
        return TRunResult::Failed;
    // The run holds its users' target folders from their checks on, and
    // looks at the same paths many times: each is looked up once.
    const winpath::TScopedResolutions resolutions;

    // Every user's plan and checks before anything is written.
    bool planned = true;
    for (std::size_t i = 0; i < users_.size(); ++i)
        planned = Plan(users_[i], i == 0) && planned;
    if (!planned) {
        console_.Tell("nothing was copied, registered or deleted");
        return TRunResult::Failed;
    }
    if (options_.dryRun)
        return TRunResult::DryRun;

    TFileOperation floOpe;
    SetUpFileOperation(floOpe);
    // What each copy read, kept until the trash step: an original changed
    // after a copy of it stays in place.
    const shellop::TScopedCopyRecord copied;
    std::size_t migrated = 0;
    while (migrated < users_.size() && MigrateUser(users_[migrated], floOpe))
        ++migrated;
    bool ok = migrated == users_.size();
    if (!ok)
        for (std::size_t i = migrated + 1; i < users_.size(); ++i)
            console_.Tell(users_[i].report.user + ": not started");

    std::optional<int> deleteResult;
    if (options_.deleteOriginals) {
        if (ok) {
            int result = 0;
            ok = DeleteOriginals(floOpe, result);
            deleteResult = result;
        } else {
            console_.Tell("no original was deleted");
        }
    }

    // Each finished user's folder gets its log, also when a later user failed.
    for (std::size_t i = 0; i < migrated; ++i)
        ok = WriteLog(users_[i], floOpe, deleteResult) && ok;
    if (!ok)
        return TRunResult::Failed;
    console_.Status("done: " + Count(users_.size(), "user", "users") +
                    (options_.deleteOriginals ? ", originals in the trash" : ", originals kept"));
    return TRunResult::Done;
}

bool TCliMigration::ReadUsers()
{
    if (!options_.allUsers) {
        const AnsiString target = options_.target.value_or(DefaultTargetFolder(winpath::AppDataFolder()));
        users_.push_back({{winpath::CurrentUserName(), target, {}, std::nullopt, {}}, {}, {}});
        return true;
    }
    const winpath::TUserFolders folders = winpath::UserFolders();
    for (const std::string& name : folders.unnamed)
        console_.Tell("skipped the user folder \"" + name + "\" of C:\\users: its name has no Shift-JIS form");
    for (const winpath::TUserFolder& folder : folders.users)
        users_.push_back({{folder.user, DefaultTargetFolder(folder.appDataFolder), {}, std::nullopt, {}}, {}, {}});
    if (users_.empty()) {
        console_.Tell("no user folder with an AppData folder in C:\\users");
        return false;
    }
    return true;
}

bool TCliMigration::Plan(TUser& user, bool first)
{
    TUserReport& report = user.report;
    const auto reading = ReadMigrationPlan(options_.originList, report.target);
    if (!reading) {
        console_.Tell("the origin list " + options_.originList + " is gone");
        return false;
    }
    // The same list for every user: its shortfall is told once.
    if (const auto unread = UnreadProjectsMessage(*reading); unread && first)
        console_.Tell(*unread);

    // Held from the check to the end of the run, as the wizard holds it.
    if (const auto busy = user.lock.Take(report.target))
        return Refuse(user, *busy);
    TPlanCheck check = checker_.Check(reading->plan, report.target);
    user.copies = std::move(check.copies);
    if (check.problem)
        return Refuse(user, *check.problem);
    if (const auto clash = NameClashProblem(check.nameClashes))
        return Refuse(user, *clash);
    for (const MigrationRow& row : user.copies.rows)
        report.rows.push_back({row.origin, row.target, {}, false});
    for (const TCopyPair& pair : user.copies.pairs)
        report.rows[pair.row].files.push_back({pair.origin, pair.target});
    console_.Status(report.user + ": " + Count(report.rows.size(), "project", "projects") + ", " +
                    Count(user.copies.pairs.size(), "file", "files") + " into " + report.target);

    bool clear = true;
    std::size_t replaced = 0;
    for (const TExistingTarget& existing : ExistingTargets(user.copies.pairs)) {
        if (existing.sameFile) {
            console_.Tell(report.user + ": " + existing.pair.target + " is its own origin: the target folder " +
                          "holds the originals");
            clear = false;
        } else if (options_.replace == TReplacePolicy::Never) {
            console_.Tell(report.user + ": the target " + existing.pair.target +
                          " already exists (--replace always replaces it)");
            clear = false;
        } else {
            ++replaced;
        }
    }
    if (replaced > 0)
        console_.Tell(report.user + ": " + Count(replaced, "file", "files") +
                      " already at the target will be replaced (--replace always)");
    return clear;
}

bool TCliMigration::Refuse(TUser& user, const TPlanProblem& problem)
{
    console_.Tell(user.report.user + ": " + problem.caption + ": " + problem.message);
    user.report.check = {CheckCodeName(problem.code), problem.message};
    return false;
}

// The clashes that the policy does not settle: with fail, every one; with
// rename, those between projects the target list already holds, which
// could only be settled by renaming one of the user's own projects.
std::optional<TPlanProblem> TCliMigration::NameClashProblem(const std::vector<TNameClash>& clashes) const
{
    std::vector<TNameClash> refused;
    for (const TNameClash& clash : clashes)
        if (options_.onNameClash == TClashPolicy::Fail || !clash.incoming)
            refused.push_back(clash);
    if (refused.empty())
        return std::nullopt;
    if (options_.onNameClash == TClashPolicy::Fail)
        console_.Tell("name clash: --on-name-clash rename gives each migrated project whose name is taken the "
                      "first free number");
    else
        console_.Tell("name clash: the target list already holds two projects of one name; --on-name-clash "
                      "rename renames only the projects it migrates, never those already there");
    return NameClashes(refused);
}

bool TCliMigration::MigrateUser(TUser& user, TFileOperation& floOpe)
{
    TUserReport& report = user.report;
    PlanCopies(user.copies.pairs, floOpe);
    console_.SetActivity(report.user + ": copy");
    const int copied = floOpe.CopyFiles();
    if (const auto unconfirmed = FirstUnconfirmedCopy(floOpe); copied != 0 || unconfirmed) {
        console_.Tell(report.user + ": " + CopyErrorCaption() + ": " + CopyErrorText());
        if (unconfirmed)
            console_.Tell(report.user + ": not at its target as copied: " + unconfirmed->origin + " -> " +
                          unconfirmed->target);
        console_.Tell(report.user + ": files already copied stay at their targets; nothing was registered");
        return false;
    }

    console_.Status(report.user + ": registering " + Count(user.copies.rows.size(), "project", "projects") +
                    " in " + TargetListFile(report.target));
    bool registered = true;
    try {
        RegisterProjects(user.copies.rows, report.target);
    } catch (const std::exception& e) {
        console_.Tell(report.user + ": registration in " + TargetListFile(report.target) + " failed: " + e.what());
        registered = false;
    }
    dialogs_.SettleRename();

    // What the list holds now, whether the registration went through or not.
    TZListEntries entries;
    ReadListEntries(entries, TargetListFile(report.target));
    for (TRowReport& row : report.rows)
        for (const TZListEntry& entry : entries)
            row.registered = row.registered || SameTextAnsi(entry.Key, row.target);
    return registered;
}

bool TCliMigration::DeleteOriginals(TFileOperation& floOpe, int& deleteResult)
{
    // Every user's plan names the same originals: each goes once.
    floOpe.FromFiles().Clear();
    floOpe.ToFiles().Clear();
    std::set<TFileIdentity> seen;
    for (const TUser& user : users_)
        for (const TCopyPair& pair : user.copies.pairs)
            if (const TPathStatus status = PathStatus(pair.origin); status.kind == TPathKind::File &&
                                                                     seen.insert(status.id).second)
                floOpe.FromFiles().Add(pair.origin);

    console_.SetActivity(AnsiString("to the trash"));
    deleteResult = floOpe.DeleteFiles();
    const std::vector<AnsiString> inPlace = OriginalsInPlace(floOpe);
    const std::set<AnsiString> stayed(inPlace.begin(), inPlace.end());
    for (const AnsiString& origin : floOpe.FromFiles())
        if (!stayed.count(origin))
            report_.deleted.push_back(origin);
    const std::size_t kept = inPlace.size();
    if (deleteResult == 0 && kept == 0)
        return true;
    console_.Tell(Count(kept, "original stays", "originals stay") + " in place; every copy is registered");
    return false;
}

bool TCliMigration::WriteLog(TUser& user, TFileOperation& floOpe, std::optional<int> deleteResult)
{
    TUserReport& report = user.report;
    PlanCopies(user.copies.pairs, floOpe);
    const std::vector<AnsiString> lines = BuildMigrationLog(floOpe, deleteResult);
    if (!DirectoryExists(report.target)) {
        console_.Tell(report.user + ": no log: the target folder " + report.target + " does not exist");
        return true;
    }
    try {
        report.log = SaveMigrationLog(lines, report.target);
    } catch (const std::exception& e) {
        console_.Tell(report.user + ": " + e.what());
        return false;
    }
    console_.Status(report.user + ": log " + *report.log);
    return true;
}
