// The shell operation's copy: every source checked before anything is
// written, each file copied whole beside its target and put in place, the
// questions asked through the dialog seam, and the copies flushed before
// the operation says they are done.

#include "platform/ShellFileRun.h"

#include "host/HostCopy.h"
#include "host/HostFile.h"
#include "host/HostStatus.h"
#include "platform/CopyRecord.h"
#include "platform/PathResolver.h"
#include "platform/SysUtils.h"

#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace shellop {

namespace {

using hostfile::TFileKind;
using hostfile::THostPath;
using winpath::TPathResolver;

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

struct TCopyItem {
    AnsiString sourceWindows;
    THostPath sourceHost;
    hostfile::TFileStatus sourceStatus;
    AnsiString targetWindows;
};

enum class TStep { Done, Skipped, Stop };

// The name a file has on disk, as the user sees it.
AnsiString DiskNameOf(const THostPath& host, const AnsiString& windowsPath)
{
    if (auto ansi = Utf8ToAnsi(host.Name()))
        return *ansi;
    return ExtractFileName(windowsPath);
}

// "a.prj" -> "a (2).prj", "a (3).prj", ...: the first name that no file of
// the folder has, compared the way Windows compares names.
std::optional<std::pair<AnsiString, THostPath>> FreeNameFor(const AnsiString& targetWindows, TPathResolver& names)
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
        if (!hostfile::LinkStatusOf(host->host))
            return std::make_pair(std::move(candidate), std::move(host->host));
    }
    return std::nullopt;
}

class TCopy {
public:
    TCopy(TRun& run, TPathResolver& names) : run_(run), names_(names), yesToAll_(run.Has(FOF_NOCONFIRMATION)) {}

    TStep CopyOne(const TCopyItem& item, const hostfile::TCopyProgress& pieces);
    // The host paths of the copies made so far.
    const std::vector<THostPath>& CopiedTo() const { return copiedTo_; }

private:
    bool EnsureFolder(const AnsiString& targetWindows, const THostPath& folderHost, TStep& step);
    void FailCopy(const TCopyItem& item, const AnsiString& target, const AnsiString& reason)
    {
        run_.Fail(Ansi("ファイル ") + Quoted(item.sourceWindows) + Ansi(" を ") + Quoted(target) +
                  Ansi(" にコピーできません。") + reason);
    }

    TRun& run_;
    TPathResolver& names_;
    bool yesToAll_;
    std::set<THostPath> declinedFolders_;
    std::set<THostPath> readyFolders_;   // made or found writable already
    std::vector<THostPath> copiedTo_;
};

// Makes the target's folder when it is missing, asking first unless
// FOF_NOCONFIRMMKDIR. False when the file cannot go there; step says
// whether the operation goes on.
bool TCopy::EnsureFolder(const AnsiString& targetWindows, const THostPath& folderHost, TStep& step)
{
    if (readyFolders_.count(folderHost))
        return true;
    auto folder = hostfile::StatusOf(folderHost);
    if (!folder) {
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
        if (made) {
            names_.Added(folderHost);
            folder = hostfile::StatusOf(folderHost);
        }
        const int error = !made ? made.Error().code : !folder ? folder.Error().code : 0;
        if (error != 0) {
            run_.Fail(Ansi("フォルダ ") + Quoted(folderWindows) + Ansi(" を作成できません。") + FileErrorReason(error));
            step = TStep::Stop;
            return false;
        }
    }
    if (folder->kind != TFileKind::Folder) {
        run_.Fail(Ansi("フォルダ ") + Quoted(WindowsFolderOf(targetWindows)) +
                  Ansi(" を作成できません。同じ名前のファイルがあります。"));
        step = TStep::Stop;
        return false;
    }
    if (!hostfile::MayWriteInto(folderHost, *folder)) {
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
    if (!EnsureFolder(target, resolved->host.Folder(), step))
        return step;
    THostPath targetHost = resolved->host;

    // A name taken between our look and the rename is looked at again;
    // a few rounds are plenty unless something else keeps racing us. The
    // first look is the folder's list of names: a name it did not hold is
    // taken to be free, and the copy is only linked to it while it is.
    for (int round = 0; round < 8; ++round) {
        bool replace = false;
        if ((round > 0 || resolved->listed) && hostfile::LinkStatusOf(targetHost)) {
            const auto followed = hostfile::StatusOf(targetHost);
            const bool sameFile = followed && followed->identity.SameFile(item.sourceStatus.identity);
            // A folder or anything else that is not a file is never put
            // a file into, nor replaced.
            if (followed && followed->kind != TFileKind::File) {
                FailCopy(item, target, FileErrorReason(followed->kind == TFileKind::Folder ? EISDIR : EINVAL));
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
            } else if (const auto may = followed ? hostfile::MayReplace(targetHost, *followed) : hostfile::TStatus();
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
            hostfile::CopyHostFile(item.sourceHost, targetHost, replace, &item.sourceStatus, pieces);
        if (copied) {
            // The source matched its status from before its copy to after it.
            NoteCopied(item.sourceStatus.identity);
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

} // namespace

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
    TPathResolver names;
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
        auto source = hostfile::StatusOf(item.sourceHost);
        if (!source) {
            run.Fail(Ansi("ファイル ") + Quoted(from[i]) + Ansi(" が見つかりません。"));
            return;
        }
        item.sourceStatus = *source;
        if (source->kind == TFileKind::Folder) {
            if (run.Has(FOF_FILESONLY))
                continue;
            run.Fail(Ansi("フォルダ ") + Quoted(from[i]) +
                     Ansi(" はコピーできません。コピーできるのはファイルだけです。"));
            return;
        }
        if (source->kind != TFileKind::File) {
            run.Fail(Quoted(from[i]) + Ansi(" は通常のファイルではないため、コピーできません。"));
            return;
        }
        if (const auto readable = hostfile::MayRead(item.sourceHost); !readable) {
            run.Fail(Ansi("ファイル ") + Quoted(from[i]) + Ansi(" を読み取れません。") +
                     FileErrorReason(readable.Error().code));
            return;
        }

        const AnsiString& destination = multi ? to[i] : to.front();
        const auto destinationHost = names.Resolve(destination);
        if (!destinationHost) {
            run.Fail(NamesNothing(destination));
            return;
        }
        bool isFolder = false;
        if (destinationHost->listed) {
            const auto status = hostfile::StatusOf(destinationHost->host);
            isFolder = status && status->kind == TFileKind::Folder;
        }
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
        bytes += item.sourceStatus.Size();
    TProgress progress(run, op.lpszProgressTitle, items.size(), bytes);
    TCopy copy(run, names);
    const hostfile::TCopyProgress pieces = progress.Pieces();
    for (const TCopyItem& item : items) {
        // Stopped between two files: what was copied stays, and is flushed
        // below like any copy.
        if (!progress.Step(item.sourceWindows, item.sourceStatus.Size())) {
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

} // namespace shellop
