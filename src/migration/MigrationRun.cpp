#include "migration/MigrationRun.h"

#include "migration/CopyUndo.h"
#include "migration/PlanCheck.h"
#include "migration/TargetFolderLock.h"
#include "host/HostStatus.h"
#include "platform/CopyRecord.h"
#include "platform/IniFile.h"
#include "platform/OperationProgress.h"
#include "platform/PathResolver.h"
#include "platform/SysUtils.h"
#include "platform/TextFile.h"
#include "store/ZPelmorProject.h"

#include <string>
#include <unordered_set>

namespace {

void Show(HWND owner, const TPlanProblem& problem)
{
    Dialogs().MessageBox(owner, problem.message, problem.caption, problem.style);
}

// The completion box's note on originals that a delete left in place.
AnsiString StayedNote(std::size_t stayed)
{
    if (stayed == 0)
        return AnsiString();
    return Ansi("\r\n\r\n移行元ファイルのうち " + std::to_string(stayed) +
                " 個は削除できなかったため，元の場所に残っています(ログを参照して下さい)");
}

// Runs one of floOpe's operations, which tells progress of its files.
int Operate(TMigrationProgress* progress, const std::function<int()>& operation)
{
    if (!progress)
        return operation();
    const shellop::TScopedOperationProgress told(*progress);
    return operation();
}

// The user stopped the run during its copy: the copies it made are gone
// again, unless some could not be removed, which the user must hear of.
void TellStopped(HWND owner, const std::vector<AnsiString>& stayed)
{
    AnsiString text = Ansi("移行を中止しました\r\n何も移行していません。プロジェクトリストへの登録も，移行元ファイルの削除も"
                           "行っていません");
    if (stayed.empty()) {
        Dialogs().MessageBox(owner, text + Ansi("\r\n(この移行でコピーしたファイルは移行先から取り除きました)"),
                             Ansi("移行の中止"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    text += Ansi("\r\n\r\nこの移行でコピーした次のファイルは取り除けなかったため，移行先に残っています(" +
                 std::to_string(stayed.size()) + " 個)\r\n\r\n");
    for (std::size_t i = 0; i < stayed.size() && i < 10; ++i)
        text += stayed[i] + "\r\n";
    if (stayed.size() > 10)
        text += "...\r\n";
    Dialogs().MessageBox(owner, text, Ansi("移行の中止"), MB_OK | MB_ICONERROR);
}

} // namespace

void PlanCopies(const std::vector<TCopyPair>& pairs, TFileOperation& floOpe)
{
    floOpe.FromFiles().Clear();
    floOpe.ToFiles().Clear();
    for (const TCopyPair& pair : pairs) {
        floOpe.FromFiles().Add(pair.origin);
        floOpe.ToFiles().Add(pair.target);
    }
}

std::optional<TCopyPair> FirstUnconfirmedCopy(const TFileOperation& floOpe)
{
    const TStrings& from = floOpe.FromFiles();
    const TStrings& to = floOpe.ToFiles();
    winpath::TPathResolver resolver;
    for (int k = 0; k < from.Count(); ++k) {
        const TPathStatus target = k < to.Count() ? PathStatus(to[k], resolver) : TPathStatus();
        if (!IsWholeCopy(PathStatus(from[k], resolver), target))
            return TCopyPair {from[k], k < to.Count() ? to[k] : AnsiString()};
    }
    return std::nullopt;
}

void RegisterProjects(const MigrationPlan& rows, const AnsiString& targetFolder)
{
    RegisterProjects(rows, targetFolder, [](std::size_t) {});
}

void RegisterProjects(const MigrationPlan& rows, const AnsiString& targetFolder,
                      const std::function<void(std::size_t added)>& step)
{
    const AnsiString listFile = TargetListFile(targetFolder);
    {
        // The run holds the target folder: the manager may keep what it
        // read of the list and its projects from one step to the next, and
        // write the list once. Every copy is whole by now, so the list as
        // it was and the list as it will be both name only whole copies.
        TZPelmorProjectManager manager(listFile);
        manager.SetListHeld(true);
        manager.BeginUpdate();
        try {
            manager.PrepareList("");
            step(0);
            std::size_t added = 0;
            for (const MigrationRow& row : rows) {
                manager.AddProject(row.target);
                step(++added);
            }
        } catch (...) {
            // What was registered before stays registered.
            manager.EndUpdate();
            throw;
        }
        manager.EndUpdate();
    }
    // The list and the projects it re-saved are on the disk before any
    // original may go.
    if (!FlushFiles({listFile}))
        throw EIniFileException(listFile + Ansi(" に書き込めません"));

    // Nothing is deleted and nothing called done on the word of the writes
    // alone: the list as Pelmor will read it must name every row.
    const TSectionKeys listed = TIniFile(listFile).View().ReadWholeKeys(ListsSection);
    std::unordered_set<std::string> keys;
    for (const AnsiString& key : listed.keys)
        keys.insert(FoldAnsiCase(key));
    AnsiString missing;
    std::size_t count = 0;
    for (const MigrationRow& row : rows) {
        if (keys.count(FoldAnsiCase(row.target)))
            continue;
        if (++count <= 10)
            missing += row.target + "\r\n";
    }
    if (count > 0)
        throw ERegistrationIncomplete(Ansi("移行先のプロジェクトリスト ") + listFile +
                                      Ansi(" を読み直すと，次のプロジェクトが登録されていません(" +
                                           std::to_string(count) + " 個)\r\n\r\n") +
                                      missing +
                                      Ansi("\r\n移行元ファイルは削除していません。もう一度移行して下さい"));
}

std::vector<AnsiString> OriginalsInPlace(const TFileOperation& floOpe)
{
    std::vector<AnsiString> inPlace;
    winpath::TPathResolver resolver;
    for (const AnsiString& path : floOpe.FromFiles()) {
        // A path that names nothing was never deleted either.
        const auto host = resolver.HostPath(path);
        const auto kind = host ? hostfile::KindAt(*host) : hostfile::TResult<hostfile::TEntryKind>(hostfile::TError {});
        if (!kind || *kind != hostfile::TEntryKind::Missing)
            inPlace.push_back(path);
    }
    return inPlace;
}

std::vector<AnsiString> BuildMigrationLog(const TFileOperation& floOpe, std::optional<int> deleteResult)
{
    const AnsiString rule(60, '-');
    std::vector<AnsiString> lines = {
        rule,
        AnsiString(14, ' ') + Ansi("Pelmor v1.70 移行ツール 移行ログ"),
        rule,
        "(C) All rights reserved.",
        "",
        Ansi("以下のファイルをコピーしました。"),
        "",
    };
    const TStrings& from = floOpe.FromFiles();
    const TStrings& to = floOpe.ToFiles();
    for (int k = 0; k < from.Count(); ++k) {
        lines.push_back(from[k]);
        lines.push_back(" -> " + (k < to.Count() ? to[k] : AnsiString()));
        lines.push_back("");
    }
    const auto block = [&](const char* heading, const std::vector<AnsiString>& paths) {
        lines.push_back(Ansi(heading));
        lines.push_back("");
        for (const AnsiString& path : paths) {
            lines.push_back(path);
            lines.push_back("");
        }
    };
    if (deleteResult && *deleteResult == 0) {
        block("以下のファイルを削除しました。", std::vector<AnsiString>(from.begin(), from.end()));
    } else if (deleteResult) {
        // Listing every original under the delete's heading, or under none,
        // would leave the user to guess which of them still wait in place.
        const std::vector<AnsiString> stayed = OriginalsInPlace(floOpe);
        std::unordered_set<AnsiString> left(stayed.begin(), stayed.end());
        std::vector<AnsiString> gone;
        for (const AnsiString& path : from)
            if (!left.count(path))
                gone.push_back(path);
        if (!gone.empty())
            block("以下のファイルを削除しました。", gone);
        if (!stayed.empty())
            block("以下のファイルは削除できなかったため，元の場所に残っています。", stayed);
    } else {
        lines.push_back(Ansi("移行元ファイルを消す場合は上記のコピー元ファイルを消して下さい。"));
        lines.push_back("");
    }
    lines.push_back(Ansi("上記のコピー先プロジェクトがプロジェクトリストに加えられました。"));
    return lines;
}

AnsiString SaveMigrationLog(const std::vector<AnsiString>& lines, const AnsiString& targetFolder)
{
    const AnsiString logFile = TargetLogFile(targetFolder);
    SaveLinesToFile(lines, logFile);
    if (const auto flushed = FlushFiles({logFile}); !flushed)
        RaiseCreateError(logFile, flushed.Error().code);
    return logFile;
}

AnsiString CopyErrorText()
{
    return Ansi("プロジェクトファイルのコピーに失敗しました\r\n設定をよく確認して下さい");
}

AnsiString CopyErrorCaption()
{
    return Ansi("コピーエラー");
}

void RunMigration(const TMigrationRequest& request)
{
    RunMigration(request, nullptr);
}

void RunMigration(const TMigrationRequest& request, TMigrationProgress* progress)
{
    const auto enter = [progress](TMigrationStep step) {
        if (progress)
            progress->Enter(step);
    };
    TFileOperation& floOpe = *request.floOpe;
    IDialogs& dialogs = Dialogs();

    floOpe.FromFiles().Clear();
    floOpe.ToFiles().Clear();

    if (dialogs.MessageBox(request.owner, Ansi("以上の設定で移行してよろしいですか？"), Ansi("移行の確認"),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    // Held until the run has written its last file (the log): no other
    // migration writes into the target folder meanwhile, and registration
    // relies on that. So does the run's looking up each path once.
    const winpath::TScopedResolutions resolutions;
    enter(TMigrationStep::Preparing);
    TTargetFolderLock lock;
    if (const auto busy = lock.Take(request.targetFolder)) {
        Show(request.owner, *busy);
        return;
    }
    // Whatever can be known before the first copy is checked first, so a
    // refused run has written nothing.
    const TPlanCheck check = CheckMigrationPlan(request.rows, request.targetFolder);
    if (check.problem) {
        Show(request.owner, *check.problem);
        return;
    }
    PlanCopies(check.copies.pairs, floOpe);

    // What each copy read: an original changed after its copy stays in place.
    const shellop::TScopedCopyRecord copied;
    // Where nothing stands yet: what a stop may take back.
    const TCopyUndo undo(check.copies.pairs);
    enter(TMigrationStep::Copying);
    const int copyResult = Operate(progress, [&] { return floOpe.CopyFiles(); });
    if (progress && progress->StopRequested()) {
        TellStopped(request.owner, undo.TakeBack());
        return;
    }
    if (copyResult != 0 || FirstUnconfirmedCopy(floOpe)) {
        dialogs.MessageBox(request.owner, CopyErrorText(), CopyErrorCaption(), MB_OK | MB_ICONERROR);
        return;
    }

    // From here on the run goes to its end: a stop is no longer granted.
    enter(TMigrationStep::Registering);
    RegisterProjects(check.copies.rows, request.targetFolder,
                     progress ? progress->RegistrationStep(check.copies.rows) : [](std::size_t) {});

    std::optional<int> deleteResult;
    std::size_t stayed = 0;
    if (request.deleteOriginals) {
        enter(TMigrationStep::Deleting);
        deleteResult = Operate(progress, [&] { return floOpe.DeleteFiles(); });
        if (*deleteResult != 0)
            stayed = OriginalsInPlace(floOpe).size();
    }
    enter(TMigrationStep::Logging);
    const std::vector<AnsiString> log = BuildMigrationLog(floOpe, deleteResult);

    if (DirectoryExists(request.targetFolder)) {
        const AnsiString folder = AdjustTrailingDelimiter(request.targetFolder, true, '\\');
        SaveMigrationLog(log, request.targetFolder);
        lock.Release();
        dialogs.MessageBox(request.owner,
                           Ansi("移行が完了しました\r\n移行内容がログ ") + folder + MigrationLogFileName +
                               Ansi(" に保存されています") + StayedNote(stayed),
                           Ansi("移行の完了"), MB_OK | MB_ICONINFORMATION);
    } else {
        lock.Release();
        dialogs.MessageBox(request.owner,
                           Ansi("移行が正常に完了していないか，移行するデータがありませんでした") + StayedNote(stayed),
                           Ansi("移行の完了"), MB_OK | MB_ICONINFORMATION);
    }

    if (request.terminate)
        request.terminate();
}
