#include "migration/MigrationRun.h"

#include "platform/IniFile.h"
#include "platform/SysUtils.h"
#include "platform/TextFile.h"
#include "store/ZPelmorProject.h"

#include <cstdint>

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
    for (int k = 0; k < from.Count(); ++k) {
        const TPathStatus origin = PathStatus(from[k]);
        const TPathStatus target = k < to.Count() ? PathStatus(to[k]) : TPathStatus();
        // The copy keeps its origin's modification time, as closely as the
        // target's file system keeps times (FAT: two seconds).
        const std::int64_t apart = target.modifiedNs - origin.modifiedNs;
        const bool whole = origin.kind == TPathKind::File && target.kind == TPathKind::File &&
                           !(target.id == origin.id) && target.size == origin.size &&
                           apart > -2'000'000'000 && apart < 2'000'000'000;
        if (!whole)
            return TCopyPair {from[k], k < to.Count() ? to[k] : AnsiString()};
    }
    return std::nullopt;
}

void RegisterProjects(const MigrationPlan& rows, const AnsiString& targetFolder)
{
    const AnsiString listFile = TargetListFile(targetFolder);
    {
        TZPelmorProjectManager manager(listFile);
        manager.PrepareList("");
        for (const MigrationRow& row : rows)
            manager.AddProject(row.target);
    }
    // The list and the projects it re-saved are on the disk before any
    // original may go.
    if (!FlushFiles({listFile}))
        throw EIniFileException(listFile + Ansi(" に書き込めません"));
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
    if (deleteResult) {
        if (*deleteResult == 0)
            lines.push_back(Ansi("以下のファイルを削除しました。"));
        lines.push_back("");
        for (const AnsiString& path : from) {
            lines.push_back(path);
            lines.push_back("");
        }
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
    TFileOperation& floOpe = *request.floOpe;
    IDialogs& dialogs = Dialogs();

    floOpe.FromFiles().Clear();
    floOpe.ToFiles().Clear();

    if (dialogs.MessageBox(request.owner, Ansi("以上の設定で移行してよろしいですか？"), Ansi("移行の確認"),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    // Nothing is written unless every file has a target of its own.
    const TMigrationCopies copies = PlanMigrationCopies(request.rows, request.targetFolder);
    if (copies.refusal) {
        dialogs.MessageBox(request.owner, copies.refusal->Message(), copies.refusal->Caption(),
                           MB_OK | MB_ICONERROR);
        return;
    }
    PlanCopies(copies.pairs, floOpe);

    if (floOpe.CopyFiles() != 0 || FirstUnconfirmedCopy(floOpe)) {
        dialogs.MessageBox(request.owner, CopyErrorText(), CopyErrorCaption(), MB_OK | MB_ICONERROR);
        return;
    }

    RegisterProjects(copies.rows, request.targetFolder);

    std::optional<int> deleteResult;
    if (request.deleteOriginals)
        deleteResult = floOpe.DeleteFiles();
    const std::vector<AnsiString> log = BuildMigrationLog(floOpe, deleteResult);

    if (DirectoryExists(request.targetFolder)) {
        const AnsiString folder = AdjustTrailingDelimiter(request.targetFolder, true, '\\');
        SaveMigrationLog(log, request.targetFolder);
        dialogs.MessageBox(request.owner,
                           Ansi("移行が完了しました\r\n移行内容がログ ") + folder + MigrationLogFileName +
                               Ansi(" に保存されています"),
                           Ansi("移行の完了"), MB_OK | MB_ICONINFORMATION);
    } else {
        dialogs.MessageBox(request.owner, Ansi("移行が正常に完了していないか，移行するデータがありませんでした"),
                           Ansi("移行の完了"), MB_OK | MB_ICONINFORMATION);
    }

    if (request.terminate)
        request.terminate();
}
