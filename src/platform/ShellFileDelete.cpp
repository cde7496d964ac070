// The shell operation's delete: to the trash with FOF_ALLOWUNDO, every
// record of where a file came from on the disk before the first file moves,
// and a file that cannot go to the trash deleted for good only on the
// user's own Yes.

#include "platform/ShellFileRun.h"

#include "host/HostFile.h"
#include "host/HostStatus.h"
#include "host/Trash.h"
#include "platform/CopyRecord.h"
#include "platform/PathResolver.h"
#include "platform/WineDrives.h"

#include <vector>

namespace shellop {

namespace {

using hostfile::TFileKind;
using hostfile::THostPath;

struct TDeleteItem {
    AnsiString windows;
    THostPath host;
    bool folder = false;
};

bool IsDriveRoot(const THostPath& host)
{
    if (host.IsRoot())
        return true;
    for (const auto& root : winpath::Drives().roots)
        if (root && *root == host)
            return true;
    return false;
}

AnsiString CannotDelete(const TDeleteItem& item)
{
    return Ansi("ファイル ") + Quoted(item.windows) + Ansi(" を削除できません。");
}

} // namespace

void RunDelete(const SHFILEOPSTRUCTA& op, TRun& run)
{
    const std::vector<AnsiString> from = SplitJoinedFileList(op.pFrom);
    winpath::TPathResolver names;
    std::vector<TDeleteItem> items;
    for (const AnsiString& path : from) {
        auto host = names.HostPath(path);
        if (!host) {
            run.Fail(NamesNothing(path));
            return;
        }
        const auto status = hostfile::LinkStatusOf(*host);
        if (!status) {
            run.Fail(Ansi("ファイル ") + Quoted(path) + Ansi(" が見つかりません。"));
            return;
        }
        const bool folder = status->kind == TFileKind::Folder;
        if (folder && run.Has(FOF_FILESONLY))
            continue;
        // Z: is the whole file system: a drive is never deleted as a folder.
        if (folder && IsDriveRoot(*host)) {
            run.Fail(Ansi("ドライブ ") + Quoted(path) + Ansi(" は削除できません。"));
            return;
        }
        items.push_back({path, std::move(*host), folder});
    }
    if (items.empty())
        return;

    // Every record of where a file came from is on the disk before the
    // first file moves into the trash.
    const bool toTrash = run.Has(FOF_ALLOWUNDO);
    trash::TTrashBatch trash;
    std::vector<hostfile::TResult<std::size_t>> prepared;
    if (toTrash) {
        prepared.reserve(items.size());
        for (const TDeleteItem& item : items)
            prepared.push_back(trash.Prepare(item.host));
        if (auto flushed = trash.FlushRecords(); !flushed) {
            run.Fail(CannotDelete(items.front()) + FileErrorReason(flushed.Error().code));
            return;
        }
    }

    TProgress progress(run, op.lpszProgressTitle, items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TDeleteItem& item = items[i];
        if (!progress.Step(item.windows)) {
            run.aborted = true;
            break;
        }
        const THostPath folderHost = item.host.Folder();
        if (const auto folder = hostfile::StatusOf(folderHost); folder && !hostfile::MayWriteInto(folderHost, *folder)) {
            run.Fail(CannotDelete(item) + Ansi("読み取り専用のフォルダにあります。"));
            break;
        }
        // Changed since a copy took it: the user would lose the change.
        if (const auto keep = ReasonToKeep(item.host)) {
            run.Fail(CannotDelete(item) + *keep);
            continue;
        }
        if (toTrash) {
            if (prepared[i] && trash.Move(*prepared[i]))
                continue;
            // It did not go to the trash, so it is still in its place.
            if (const auto still = hostfile::LinkStatusOf(item.host); !still) {
                run.Fail(CannotDelete(item) + FileErrorReason(still.Error().code));
                break;
            }
            // Gone for good only on the user's own Yes to this file, never
            // on FOF_NOCONFIRMATION.
            if (!Dialogs().ConfirmDeleteForGood(run.owner, item.windows)) {
                run.aborted = true;
                continue;
            }
        }
        const hostfile::TStatus removed = item.folder ? hostfile::RemoveTree(item.host) : hostfile::Remove(item.host);
        if (!removed) {
            run.Fail(CannotDelete(item) + FileErrorReason(removed.Error().code));
            break;
        }
    }
    if (auto flushed = trash.FlushMoves(); !flushed)
        run.Fail(CannotDelete(items.front()) + FileErrorReason(flushed.Error().code));
}

} // namespace shellop
