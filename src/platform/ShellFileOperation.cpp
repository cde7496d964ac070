#include "platform/ShellFileOperation.h"

#include "platform/CopyRecord.h"
#include "platform/HostCalls.h"
#include "platform/HostCopy.h"
#include "platform/HostFile.h"
#include "platform/OperationProgress.h"
#include "platform/SysUtils.h"
#include "platform/Trash.h"
#include "platform/WinPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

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

namespace {

// ---------------------------------------------------------------------------
// Host paths

bool EndsWithDelimiter(const AnsiString& path)
{
    return !path.empty() && (path.back() == '\\' || path.back() == '/') &&
           !IsTrailByte(path, path.size() - 1);
}

// The folder part of a Windows path, without its final delimiter.
AnsiString WindowsFolderOf(const AnsiString& path)
{
    const std::size_t i = LastDelimiter(path, "\\/");
    if (i == std::string_view::npos)
        return AnsiString();
    // Keep the delimiter of a drive's root: "C:\a" lives in "C:\".
    if (i == 2 && path.size() > 1 && path[1] == ':')
        return path.substr(0, 3);
    return path.substr(0, i);
}

// ---------------------------------------------------------------------------
// Names of the files of one operation

// A path of the operation on the host, and whether its folder held the name
// when it was looked at (a name not held there need not be looked for).
struct TResolved {
    std::string host;
    bool listed = true;
};

// Resolves the paths of one operation the way winpath::ToHostPath does
// (the exact name when it exists, otherwise the first name of the folder
// that matches without regard to ASCII case, otherwise the name as
// spelled), but resolves each folder once and reads each folder's names
// once. Looking every missing target up afresh would read the whole
// folder once per file: quadratic in the number of files; and thousands of
// files of one folder cost one look at it instead of one each.
class TOperationNames {
public:
    std::optional<TResolved> Resolve(const AnsiString& windowsPath)
    {
        const auto whole = [&]() -> std::optional<TResolved> {
            auto host = winpath::ToHostPath(windowsPath);
            if (!host)
                return std::nullopt;
            return TResolved {std::move(*host)};
        };
        const std::size_t i = LastDelimiter(windowsPath, "\\/");
        if (i == std::string_view::npos || i + 1 >= windowsPath.size())
            return whole();
        const AnsiString name = windowsPath.substr(i + 1);
        if (name == "." || name == "..")
            return whole();
        auto utf8Name = AnsiToUtf8(name);
        if (!utf8Name || utf8Name->find('/') != std::string::npos)
            return std::nullopt;

        TFolder& folder = FolderOf(windowsPath.substr(0, i + 1));
        if (!folder.host)
            return std::nullopt;
        if (!folder.indexed) {
            folder.indexed = true;
            folder.names.Read(*folder.host);   // a folder still to be made holds nothing yet
        }
        const auto found = folder.names.Find(*utf8Name);
        return TResolved {hostfile::Join(*folder.host, found.value_or(*utf8Name)), found.has_value()};
    }

    // A name that this operation has just made.
    void Added(const std::string& hostPath)
    {
        const std::string host = hostfile::FolderOf(hostPath);
        for (auto& [text, folder] : folders_) {
            if (folder.indexed && folder.host && *folder.host == host)
                folder.names.Add(hostfile::NameOf(hostPath));
        }
    }

private:
    struct TFolder {
        std::optional<std::string> host;
        bool exists = false;
        bool indexed = false;
        winpath::TNameIndex names;
    };

    // A folder that did not exist is looked up again each time until it
    // does: once "C:\New" is made, "C:\NEW\b" must go into it too.
    TFolder& FolderOf(const AnsiString& folderText)
    {
        TFolder& folder = folders_[folderText];
        if (folder.exists)
            return folder;
        // The folder part alone, without the delimiter, resolves like the
        // whole path's folder; a drive's root keeps its delimiter.
        AnsiString text = folderText;
        if (text.size() > 1 && !(text.size() == 3 && text[1] == ':'))
            text.pop_back();
        auto host = winpath::ToHostPath(text);
        if (host != folder.host) {
            folder = TFolder();
            folder.host = std::move(host);
        }
        struct stat st {};
        folder.exists = folder.host && ::stat(folder.host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return folder;
    }

    std::unordered_map<AnsiString, TFolder> folders_;
};

// ---------------------------------------------------------------------------
// Messages

AnsiString Quoted(const AnsiString& path)
{
    return "\"" + path + "\"";
}

} // namespace

AnsiString FileErrorReason(int error)
{
    switch (error) {
    case ENOSPC:
        return Ansi("ディスクの空き領域が足りません。");
    case EDQUOT:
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
    case ENOTDIR:
        return Ansi("パスの途中にフォルダではなくファイルがあります。");
    case hostfile::kCopyMismatch:
        return Ansi("コピーした内容がコピー元と一致しません。");
    default:
        return Ansi("エラーが発生しました (エラー番号 " + std::to_string(error) + ")。");
    }
}

namespace {

AnsiString NamesNothing(const AnsiString& path)
{
    return Quoted(path) + Ansi(" は、どのドライブのファイルも指していません。");
}

// ---------------------------------------------------------------------------
// The running operation: its owner, its flags and whether anything was left
// undone.

class TRun {
public:
    explicit TRun(const SHFILEOPSTRUCTA& op, const AnsiString& caption)
        : owner(op.hwnd), flags(op.fFlags), caption_(caption)
    {
    }

    bool Has(FILEOP_FLAGS flag) const { return (flags & flag) != 0; }

    // A part that was not done: shown unless error boxes are off.
    void Fail(const AnsiString& text)
    {
        aborted = true;
        if (!Has(FOF_NOERRORUI))
            Dialogs().MessageBox(owner, text, caption_, MB_OK | MB_ICONERROR);
    }

    HWND owner;
    FILEOP_FLAGS flags;
    bool aborted = false;

private:
    AnsiString caption_;
};

// The progress display: none under FOF_SILENT, the title alone under
// FOF_SIMPLEPROGRESS, otherwise one that names each file. The caller's own
// display, when one is installed, hears of every file whatever the flags.
class TProgress {
public:
    TProgress(const TRun& run, const char* title, std::size_t total, std::uint64_t bytes = 0)
        : shown_(!run.Has(FOF_SILENT)), simple_(run.Has(FOF_SIMPLEPROGRESS)), caller_(shellop::OperationProgress())
    {
        if (shown_)
            Dialogs().ProgressBegin(run.owner, simple_ && title ? AnsiString(title) : AnsiString(), total);
        if (caller_)
            caller_->Begin(total, bytes);
    }
    ~TProgress()
    {
        if (caller_)
            caller_->End();
        if (shown_)
            Dialogs().ProgressEnd();
    }
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // False when the user cancelled.
    bool Step(const AnsiString& file, std::uint64_t bytes = 0)
    {
        if (caller_ && !caller_->File(file, bytes))
            return false;
        return !shown_ || Dialogs().ProgressStep(simple_ ? AnsiString() : file);
    }

    // What the current file's copy tells of its pieces.
    hostfile::TCopyProgress Pieces() const
    {
        if (!caller_)
            return {};
        return [caller = caller_](std::uint64_t done) { caller->Bytes(done); };
    }

private:
    bool shown_;
    bool simple_;
    shellop::IOperationProgress* caller_;
};

// ---------------------------------------------------------------------------
// The copy

struct TCopyItem {
    AnsiString sourceWindows;
    std::string sourceHost;
    struct stat sourceStat {};
    AnsiString targetWindows;
};

enum class TStep { Done, Skipped, Stop };

// The name a file has on disk, as the user sees it.
AnsiString DiskNameOf(const std::string& host, const AnsiString& windowsPath)
{
    if (auto ansi = Utf8ToAnsi(hostfile::NameOf(host)))
        return *ansi;
    return ExtractFileName(windowsPath);
}

// "a.prj" -> "a (2).prj", "a (3).prj", ...: the first name that no file of
// the folder has, compared the way Windows compares names.
std::optional<std::pair<AnsiString, std::string>> FreeNameFor(const AnsiString& targetWindows, TOperationNames& names)
{
    const AnsiString folder = WindowsFolderOf(targetWindows);
    const AnsiString name = ExtractFileName(targetWindows);
    const std::size_t dot = LastDelimiter(name, ".");
    const bool hasExtension = dot != std::string_view::npos && dot > 0;
    const AnsiString stem = hasExtension ? name.substr(0, dot) : name;
    const AnsiString extension = hasExtension ? name.substr(dot) : AnsiString();
    for (int n = 2; n < 100000; ++n) {
        AnsiString candidate = AdjustTrailingDelimiter(folder, true, '\\') + stem + " (" +
                               std::to_string(n) + ")" + extension;
        auto host = names.Resolve(candidate);
        if (!host)
            return std::nullopt;
        struct stat st {};
        if (::lstat(host->host.c_str(), &st) != 0)
            return std::make_pair(std::move(candidate), std::move(host->host));
    }
    return std::nullopt;
}

class TCopy {
public:
    TCopy(TRun& run, TOperationNames& names) : run_(run), names_(names), yesToAll_(run.Has(FOF_NOCONFIRMATION)) {}

    TStep CopyOne(const TCopyItem& item, const hostfile::TCopyProgress& pieces);
    // The host paths of the copies made so far.
    const std::vector<std::string>& CopiedTo() const { return copiedTo_; }

private:
    bool EnsureFolder(const AnsiString& targetWindows, const std::string& folderHost, TStep& step);
    void FailCopy(const TCopyItem& item, const AnsiString& target, const AnsiString& reason)
    {
        run_.Fail(Ansi("ファイル ") + Quoted(item.sourceWindows) + Ansi(" を ") + Quoted(target) +
                  Ansi(" にコピーできません。") + reason);
    }

    TRun& run_;
    TOperationNames& names_;
    bool yesToAll_;
    std::set<std::string> declinedFolders_;
    std::set<std::string> readyFolders_;   // made or found writable already
    std::vector<std::string> copiedTo_;
};

// Makes the target's folder when it is missing, asking first unless
// FOF_NOCONFIRMMKDIR. False when the file cannot go there; step says
// whether the operation goes on.
bool TCopy::EnsureFolder(const AnsiString& targetWindows, const std::string& folderHost, TStep& step)
{
    if (readyFolders_.count(folderHost))
        return true;
    struct stat st {};
    if (::stat(folderHost.c_str(), &st) != 0) {
        const AnsiString folderWindows = WindowsFolderOf(targetWindows);
        if (declinedFolders_.count(folderHost)) {
            run_.aborted = true;
            step = TStep::Skipped;
            return false;
        }
        if (!run_.Has(FOF_NOCONFIRMMKDIR) && !Dialogs().ConfirmMakeDir(run_.owner, folderWindows)) {
            declinedFolders_.insert(folderHost);
            run_.aborted = true;
            step = TStep::Skipped;
            return false;
        }
        const auto made = hostfile::MakeFolders(folderHost);
        const int error = !made ? made.Error().code : ::stat(folderHost.c_str(), &st) != 0 ? errno : 0;
        if (error != 0) {
            run_.Fail(Ansi("フォルダ ") + Quoted(folderWindows) + Ansi(" を作成できません。") + FileErrorReason(error));
            step = TStep::Stop;
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        run_.Fail(Ansi("フォルダ ") + Quoted(WindowsFolderOf(targetWindows)) +
                  Ansi(" を作成できません。同じ名前のファイルがあります。"));
        step = TStep::Stop;
        return false;
    }
    if (!hostfile::MayWriteInto(folderHost, st)) {
        run_.Fail(Ansi("フォルダ ") + Quoted(WindowsFolderOf(targetWindows)) +
                  Ansi(" は読み取り専用のため、ファイルを書き込めません。"));
        step = TStep::Stop;
        return false;
    }
    readyFolders_.insert(folderHost);
    return true;
}

TStep TCopy::CopyOne(const TCopyItem& item, const hostfile::TCopyProgress& pieces)
{
    AnsiString target = item.targetWindows;
    // Looked up again: an earlier file of this operation may have taken the
    // name in another spelling.
    const auto resolved = names_.Resolve(target);
    if (!resolved) {
        run_.Fail(NamesNothing(target));
        return TStep::Stop;
    }
    TStep step = TStep::Done;
    // A folder is made with the name as spelled, so the target's host path
    // stays what it was resolved to.
    if (!EnsureFolder(target, hostfile::FolderOf(resolved->host), step))
        return step;
    std::string targetHost = resolved->host;

    // A name taken between our look and the rename is looked at again;
    // a few rounds are plenty unless something else keeps racing us. The
    // first look is the folder's list of names: a name it did not hold is
    // taken to be free, and the copy is only linked to it while it is.
    for (int round = 0; round < 8; ++round) {
        bool replace = false;
        struct stat existing {};
        if ((round > 0 || resolved->listed) && ::lstat(targetHost.c_str(), &existing) == 0) {
            struct stat followed {};
            const bool followable = ::stat(targetHost.c_str(), &followed) == 0;
            const bool sameFile = followable && followed.st_dev == item.sourceStat.st_dev &&
                                  followed.st_ino == item.sourceStat.st_ino;
            // A folder or anything else that is not a file is never put
            // a file into, nor replaced.
            if (followable && !S_ISREG(followed.st_mode)) {
                FailCopy(item, target, FileErrorReason(S_ISDIR(followed.st_mode) ? EISDIR : EINVAL));
                return TStep::Stop;
            }
            if (run_.Has(FOF_RENAMEONCOLLISION)) {
                auto freeName = FreeNameFor(target, names_);
                if (!freeName) {
                    FailCopy(item, target, Ansi("空いている名前が見つかりません。"));
                    return TStep::Stop;
                }
                target = std::move(freeName->first);
                targetHost = std::move(freeName->second);
            } else if (sameFile) {
                FailCopy(item, target, Ansi("コピー元とコピー先が同じファイルです。"));
                return TStep::Stop;
            } else if (const auto may = followable ? hostfile::MayReplace(targetHost, followed) : hostfile::TStatus();
                       !may) {
                // Not ours to overwrite: asking would only lead to a failure.
                FailCopy(item, target, FileErrorReason(may.Error().code));
                return TStep::Stop;
            } else if (yesToAll_) {
                replace = true;
            } else {
                switch (Dialogs().ConfirmReplace(run_.owner, target, item.sourceWindows)) {
                case TReplaceAnswer::Yes:
                    replace = true;
                    break;
                case TReplaceAnswer::YesToAll:
                    yesToAll_ = true;
                    replace = true;
                    break;
                case TReplaceAnswer::No:
                    run_.aborted = true;
                    return TStep::Skipped;
                case TReplaceAnswer::Cancel:
                    run_.aborted = true;
                    return TStep::Stop;
                }
            }
        }

        // A link to a file stays a link: the copy replaces the file it names.
        if (replace) {
            auto final = hostfile::FinalTarget(targetHost);
            if (!final) {
                FailCopy(item, target, FileErrorReason(final.Error().code));
                return TStep::Stop;
            }
            targetHost = std::move(*final);
        }
        const hostfile::TStatus copied =
            hostfile::CopyFile(item.sourceHost, targetHost, replace, &item.sourceStat, pieces);
        if (copied) {
            // The source matched sourceStat from before its copy to after it.
            shellop::NoteCopied(hostfile::SnapshotOf(item.sourceStat));
            names_.Added(targetHost);
            copiedTo_.push_back(targetHost);
            return TStep::Done;
        }
        if (copied.Error().code == EEXIST && !replace)
            continue;   // a file appeared under the target's name meanwhile
        FailCopy(item, target, FileErrorReason(copied.Error().code));
        return TStep::Stop;
    }
    FailCopy(item, target, FileErrorReason(EEXIST));
    return TStep::Stop;
}

void RunCopy(const SHFILEOPSTRUCTA& op, TRun& run)
{
    const std::vector<AnsiString> from = SplitJoinedFileList(op.pFrom);
    const std::vector<AnsiString> to = SplitJoinedFileList(op.pTo);
    if (from.empty())
        return;
    const bool multi = run.Has(FOF_MULTIDESTFILES);
    if (multi && to.size() != from.size()) {
        run.Fail(Ansi("コピー元とコピー先のファイルの数が一致しません。"));
        return;
    }
    if (!multi && to.size() != 1) {
        run.Fail(Ansi("コピー先には、フォルダまたはファイルを 1 つだけ指定してください。"));
        return;
    }

    // Everything is checked before anything is written.
    TOperationNames names;
    std::vector<TCopyItem> items;
    for (std::size_t i = 0; i < from.size(); ++i) {
        TCopyItem item;
        item.sourceWindows = from[i];
        auto host = names.Resolve(from[i]);
        if (!host) {
            run.Fail(NamesNothing(from[i]));
            return;
        }
        item.sourceHost = std::move(host->host);
        if (::stat(item.sourceHost.c_str(), &item.sourceStat) != 0) {
            run.Fail(Ansi("ファイル ") + Quoted(from[i]) + Ansi(" が見つかりません。"));
            return;
        }
        if (S_ISDIR(item.sourceStat.st_mode)) {
            if (run.Has(FOF_FILESONLY))
                continue;
            run.Fail(Ansi("フォルダ ") + Quoted(from[i]) +
                     Ansi(" はコピーできません。コピーできるのはファイルだけです。"));
            return;
        }
        if (!S_ISREG(item.sourceStat.st_mode)) {
            run.Fail(Quoted(from[i]) + Ansi(" は通常のファイルではないため、コピーできません。"));
            return;
        }
        if (::access(item.sourceHost.c_str(), R_OK) != 0) {
            run.Fail(Ansi("ファイル ") + Quoted(from[i]) + Ansi(" を読み取れません。") + FileErrorReason(errno));
            return;
        }

        const AnsiString& destination = multi ? to[i] : to.front();
        const auto destinationHost = names.Resolve(destination);
        if (!destinationHost) {
            run.Fail(NamesNothing(destination));
            return;
        }
        struct stat st {};
        const bool isFolder = destinationHost->listed && ::stat(destinationHost->host.c_str(), &st) == 0 &&
                              S_ISDIR(st.st_mode);
        // Into the destination folder under the source's name, or under the
        // destination's own name when it names one file.
        const bool intoFolder = EndsWithDelimiter(destination) || isFolder || (!multi && from.size() > 1);
        item.targetWindows = intoFolder ? AdjustTrailingDelimiter(destination, true, '\\') +
                                              DiskNameOf(item.sourceHost, from[i])
                                        : destination;
        items.push_back(std::move(item));
    }
    if (items.empty())
        return;

    std::uint64_t bytes = 0;
    for (const TCopyItem& item : items)
        bytes += static_cast<std::uint64_t>(item.sourceStat.st_size);
    TProgress progress(run, op.lpszProgressTitle, items.size(), bytes);
    TCopy copy(run, names);
    const hostfile::TCopyProgress pieces = progress.Pieces();
    for (const TCopyItem& item : items) {
        // Stopped between two files: what was copied stays, and is flushed
        // below like any copy.
        if (!progress.Step(item.sourceWindows, static_cast<std::uint64_t>(item.sourceStat.st_size))) {
            run.aborted = true;
            break;
        }
        if (copy.CopyOne(item, pieces) == TStep::Stop)
            break;
    }
    // Whatever was copied is on the disk before the operation says so: a
    // caller may delete the originals next.
    if (auto flushed = hostfile::Flush(copy.CopiedTo()); !flushed)
        run.Fail(Ansi("コピーしたファイルをディスクに書き込めません。") + FileErrorReason(flushed.Error().code));
}

// ---------------------------------------------------------------------------
// The delete

struct TDeleteItem {
    AnsiString windows;
    std::string host;
    bool folder = false;
};

bool IsDriveRoot(const std::string& host)
{
    if (host == "/")
        return true;
    for (const auto& root : winpath::Drives().roots)
        if (root && *root == host)
            return true;
    return false;
}

void RunDelete(const SHFILEOPSTRUCTA& op, TRun& run)
{
    const std::vector<AnsiString> from = SplitJoinedFileList(op.pFrom);
    std::vector<TDeleteItem> items;
    for (const AnsiString& path : from) {
        auto host = winpath::ToHostPath(path);
        if (!host) {
            run.Fail(NamesNothing(path));
            return;
        }
        struct stat st {};
        if (::lstat(host->c_str(), &st) != 0) {
            run.Fail(Ansi("ファイル ") + Quoted(path) + Ansi(" が見つかりません。"));
            return;
        }
        if (S_ISDIR(st.st_mode) && run.Has(FOF_FILESONLY))
            continue;
        // Z: is the whole file system: a drive is never deleted as a folder.
        if (S_ISDIR(st.st_mode) && IsDriveRoot(*host)) {
            run.Fail(Ansi("ドライブ ") + Quoted(path) + Ansi(" は削除できません。"));
            return;
        }
        items.push_back({path, *host, S_ISDIR(st.st_mode)});
    }
    if (items.empty())
        return;

    const auto cannotDelete = [](const TDeleteItem& item) {
        return Ansi("ファイル ") + Quoted(item.windows) + Ansi(" を削除できません。");
    };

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
            run.Fail(cannotDelete(items.front()) + FileErrorReason(flushed.Error().code));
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
        struct stat folder {};
        const std::string folderHost = hostfile::FolderOf(item.host);
        if (::stat(folderHost.c_str(), &folder) == 0 && !hostfile::MayWriteInto(folderHost, folder)) {
            run.Fail(cannotDelete(item) + Ansi("読み取り専用のフォルダにあります。"));
            break;
        }
        // Changed since a copy took it: the user would lose the change.
        if (const auto keep = shellop::ReasonToKeep(item.host)) {
            run.Fail(cannotDelete(item) + *keep);
            continue;
        }
        if (toTrash) {
            if (prepared[i] && trash.Move(*prepared[i]))
                continue;
            // It did not go to the trash, so it is still in its place.
            struct stat st {};
            if (::lstat(item.host.c_str(), &st) != 0) {
                run.Fail(cannotDelete(item) + FileErrorReason(errno));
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
            run.Fail(cannotDelete(item) + FileErrorReason(removed.Error().code));
            break;
        }
    }
    if (auto flushed = trash.FlushMoves(); !flushed)
        run.Fail(cannotDelete(items.front()) + FileErrorReason(flushed.Error().code));
}

} // namespace

int SHFileOperationA(SHFILEOPSTRUCTA* operation)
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
    TRun run(op, Ansi(copy ? "ファイルのコピー" : "ファイルの削除"));
    try {
        if (copy)
            RunCopy(op, run);
        else
            RunDelete(op, run);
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
