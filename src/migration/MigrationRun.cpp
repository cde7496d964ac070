#include "migration/MigrationRun.h"

#include "platform/SysUtils.h"
#include "platform/TextFile.h"
#include "store/ZPelmorProject.h"

namespace {

void AddCopyPair(TFileOperation& floOpe, const AnsiString& origin, const AnsiString& target)
{
    if (FileExists(origin)) {
        floOpe.FromFiles().Add(origin);
        floOpe.ToFiles().Add(target);
    }
}

} // namespace

void PlanCopies(const MigrationPlan& rows, TFileOperation& floOpe)
{
    floOpe.FromFiles().Clear();
    floOpe.ToFiles().Clear();
    for (const MigrationRow& row : rows) {
        AddCopyPair(floOpe, row.origin, row.target);
        for (const AnsiString& extension : kSiblingExtensions)
            AddCopyPair(floOpe, ChangeFileExt(row.origin, extension), ChangeFileExt(row.target, extension));
    }
}

void RegisterProjects(const MigrationPlan& rows, const AnsiString& targetFolder)
{
    const AnsiString listFile = AdjustTrailingDelimiter(targetFolder, true, '\\') + "_pelmor.prj";
    TZPelmorProjectManager manager(listFile);
    manager.PrepareList("");
    for (const MigrationRow& row : rows)
        manager.AddProject(row.target);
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

void RunMigration(const TMigrationRequest& request)
{
    TFileOperation& floOpe = *request.floOpe;
    IDialogs& dialogs = Dialogs();

    floOpe.FromFiles().Clear();
    floOpe.ToFiles().Clear();

    if (dialogs.MessageBox(request.owner, Ansi("以上の設定で移行してよろしいですか？"), Ansi("移行の確認"),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    PlanCopies(request.rows, floOpe);

    if (floOpe.CopyFiles() != 0) {
        dialogs.MessageBox(request.owner, Ansi("プロジェクトファイルのコピーに失敗しました\r\n設定をよく確認して下さい"),
                           Ansi("コピーエラー"), MB_OK | MB_ICONERROR);
        return;
    }

    RegisterProjects(request.rows, request.targetFolder);

    std::optional<int> deleteResult;
    if (request.deleteOriginals)
        deleteResult = floOpe.DeleteFiles();
    const std::vector<AnsiString> log = BuildMigrationLog(floOpe, deleteResult);

    if (DirectoryExists(request.targetFolder)) {
        const AnsiString folder = AdjustTrailingDelimiter(request.targetFolder, true, '\\');
        SaveLinesToFile(log, folder + "tarvex.txt");
        dialogs.MessageBox(request.owner,
                           Ansi("移行が完了しました\r\n移行内容がログ ") + folder + Ansi("tarvex.txt に保存されています"),
                           Ansi("移行の完了"), MB_OK | MB_ICONINFORMATION);
    } else {
        dialogs.MessageBox(request.owner, Ansi("移行が正常に完了していないか，移行するデータがありませんでした"),
                           Ansi("移行の完了"), MB_OK | MB_ICONINFORMATION);
    }

    if (request.terminate)
        request.terminate();
}
