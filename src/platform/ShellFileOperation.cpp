#include "platform/ShellFileOperation.h"

#include "host/HostResult.h"
#include "platform/ShellFileRun.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

std::vector<AnsiString> SplitJoinedFileList(const char* joined)
{
    std::vector<AnsiString> entries;
    if (!joined)
        return entries;
    while (*joined) {
        const std::size_t length = std::strlen(joined);
        entries.emplace_back(joined, length);
        joined += length + 1;
    }
    return entries;
}

AnsiString FileErrorReason(int error)
{
    switch (error) {
    case ENOSPC:
        return Ansi("ディスクの空き領域が足りません。");
    case hostfile::kQuotaExceeded:
        return Ansi("ディスクの使用量の上限を超えました。");
    case EFBIG:
        return Ansi("ファイルが大きすぎます。");
    case EACCES:
    case EPERM:
        return Ansi("アクセスが拒否されました。");
    case EROFS:
        return Ansi("読み取り専用のファイル システムです。");
    case ENAMETOOLONG:
        return Ansi("名前が長すぎます。");
    case ENOENT:
        return Ansi("ファイルまたはフォルダが見つかりません。");
    case EIO:
        return Ansi("入出力エラーが発生しました。");
    case EISDIR:
        return Ansi("同じ名前のフォルダがあります。");
    case EINVAL:
        return Ansi("通常のファイルではありません。");
    case hostfile::kCopyMismatch:
        return Ansi("コピーした内容がコピー元と一致しません。");
    default:
        return Ansi("エラーが発生しました (エラー番号 ") + std::to_string(error) + ")。";
    }
}

namespace shellop {

void TRun::Fail(const AnsiString& text)
{
    aborted = true;
    if (!Has(FOF_NOERRORUI))
        Dialogs().MessageBox(owner, text, caption_, MB_OK | MB_ICONERROR);
}

TProgress::TProgress(const TRun& run, const char* title, std::size_t total)
    : shown_(!run.Has(FOF_SILENT)), simple_(run.Has(FOF_SIMPLEPROGRESS))
{
    if (shown_)
        Dialogs().ProgressBegin(run.owner, simple_ && title ? AnsiString(title) : AnsiString(), total);
}

TProgress::~TProgress()
{
    if (shown_)
        Dialogs().ProgressEnd();
}

bool TProgress::Step(const AnsiString& file)
{
    return !shown_ || Dialogs().ProgressStep(simple_ ? AnsiString() : file);
}

AnsiString Quoted(const AnsiString& path)
{
    return "\"" + path + "\"";
}

AnsiString NamesNothing(const AnsiString& path)
{
    return Quoted(path) + Ansi(" は、どのドライブのファイルも指していません。");
}

} // namespace shellop

int winapi::SHFileOperationA(SHFILEOPSTRUCTA* operation)
{
    if (!operation)
        return EINVAL;
    SHFILEOPSTRUCTA& op = *operation;
    op.fAnyOperationsAborted = 0;
    op.hNameMappings = nullptr;
    const bool copy = op.wFunc == FO_COPY;
    if (!copy && op.wFunc != FO_DELETE) {
        op.fAnyOperationsAborted = 1;
        return 1;
    }
    shellop::TRun run(op, Ansi(copy ? "ファイルのコピー" : "ファイルの削除"));
    try {
        if (copy)
            shellop::RunCopy(op, run);
        else
            shellop::RunDelete(op, run);
    } catch (const std::exception& e) {
        // Whatever had been done stays done; the rest was not, and the user
        // learns why.
        try {
            run.Fail(Ansi("操作を続けられません。") + e.what());
        } catch (const std::exception&) {
            run.aborted = true;
        }
    }
    const bool aborted = run.aborted;
    op.fAnyOperationsAborted = aborted ? 1 : 0;
    return aborted ? 1 : 0;
}
