/*
 * Reads, replaces, appends to, removes and flushes files, and makes and locks folders. A
 * replacement takes two steps: PrepareReplace follows links to the real target and records its
 * status, then ReplaceWith writes a temporary file beside it, gives it the old mode and, where it
 * may, the old owner, and renames it over the target. Neither step flushes; Flush does that later
 * for a whole list of paths. TAppendFile and TFolderLock each hold a descriptor open between
 * calls.
 */
#include "host/HostFile.h"

#include "host/posix/Calls.h"
#include "host/posix/Posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <utility>

namespace hostfile {

// The status is that of the moment of opening, while the bytes run to the end found by reading, so
// their sizes can differ when the file is written to meanwhile.
TResult<TFileContents> ReadWholeFile(const THostPath& path, std::uint64_t limit)
{
    auto open = OpenRegularFile(path);
    if (!open)
        return open.Error();
    const TFd& fd = open->fd;
    if (static_cast<std::uint64_t>(open->st.st_size) > limit)
        return TError {EFBIG, path};
    TFileContents file;
    file.status = StatusFrom(open->st);
    file.bytes.resize(static_cast<std::size_t>(open->st.st_size));
    std::size_t used = 0;
    for (;;) {
        // Only a read of 0 ends the loop, so a full buffer grows even when the file did not: under
        // a larger limit, 10000 bytes fill it, it becomes 20000, the next read gives 0 and the
        // size is cut back to 10000.
        if (used == file.bytes.size()) {
            if (file.bytes.size() >= limit)
                return TError {EFBIG, path};
            file.bytes.resize(std::max<std::size_t>(file.bytes.size() * 2, 4096));   // it grew meanwhile
        }
        const ssize_t n = ::read(fd.Get(), file.bytes.data() + used, file.bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return LastError(path);
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    file.bytes.resize(used);
    return file;
}

TResult<THostPath> FinalTarget(THostPath path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A failed lstat ends the walk without an error, so a link to a file not made yet leads to
        // the name to create.
        if (::lstat(path.CStr(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        auto target = ReadLink(path);
        if (!target)
            return target.Error();
        // A relative link counts from the folder that holds it: /a/link pointing to b/c becomes
        // /a/b/c.
        path = !target->empty() && (*target)[0] == '/' ? THostPath(std::move(*target)) : path.Folder().Join(*target);
    }
    return TError {ELOOP, path};
}

TResult<TReplaceTarget> PrepareReplace(const THostPath& path)
{
    auto final = FinalTarget(path);
    if (!final)
        return final.Error();
    TReplaceTarget target;
    target.path = std::move(*final);
    struct stat st {};
    // A missing file is no error here, but a missing folder is, since the temporary file must be
    // made in it.
    if (::stat(target.path.CStr(), &st) == 0) {
        target.status = StatusFrom(st);
        if (auto may = MayReplace(target.path, target.status); !may)
            return may.Error();
        target.exists = true;
    } else if (errno != ENOENT) {
        return LastError(target.path);
    }
    const THostPath folderPath = target.path.Folder();
    if (::stat(folderPath.CStr(), &st) != 0)
        return LastError(folderPath);
    if (auto may = MayWriteInto(folderPath, StatusFrom(st)); !may)
        return may.Error();
    return target;
}

TResult<TFileStatus> ReplaceWith(const TReplaceTarget& target, std::initializer_list<std::string_view> pieces)
{
    auto temp = TTempFile::Beside(target.path, false);
    if (!temp)
        return temp.Error();
    // A failure from here on destroys temp, which unlinks its file and leaves the target as it
    // was.
    for (std::string_view piece : pieces)
        if (auto written = temp->Write(piece); !written)
            return written.Error();
    if (target.exists) {
        // Owner first: a change of owner clears the set-id bits.
        const TFileOwner& owner = target.status.owner;
        if (owner.user != ::geteuid() || owner.group != ::getegid())
            sys::FChown(temp->Fd(), owner.user, owner.group);   // as far as we may
        if (sys::FChmod(temp->Fd(), target.status.mode & 07777) != 0)
            return LastError(temp->Path());
    }
    // No flush per write: the rename replaces the file as a whole, so a
    // program that dies at any moment leaves the old content or the new.
    // What must survive a power loss is flushed in one batch (Flush).
    struct stat placed {};
    // placed is filled from the descriptor before the rename, so the status is of the file written
    // here even if another takes the name afterwards.
    if (auto put = temp->PutInPlace(target.path, true, &placed); !put)
        return put.Error();
    return StatusFrom(placed);
}

TStatus MakeFolders(const THostPath& path, TFileMode mode)
{
    struct stat st {};
    if (::stat(path.CStr(), &st) == 0)
        return S_ISDIR(st.st_mode) ? TStatus() : TStatus(TError {ENOTDIR, path});
    if (errno != ENOENT)
        return LastError(path);
    // Parents come first: for /a/b/c with only /a there, the inner call makes /a/b, then this one
    // makes c.
    const THostPath parent = path.Folder();
    if (parent != path && parent.Text() != "." && !parent.IsRoot())
        if (auto made = MakeFolders(parent, mode); !made)
            return made;
    // EEXIST is let through because another process may have made the folder since the first stat;
    // the stat below checks that it is one.
    if (sys::Mkdir(path.CStr(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
        return LastError(path);
    if (::stat(path.CStr(), &st) != 0)
        return LastError(path);
    return S_ISDIR(st.st_mode) ? TStatus() : TStatus(TError {ENOTDIR, path});
}

TStatus Remove(const THostPath& path)
{
    if (sys::Unlink(path.CStr()) != 0)
        return LastError(path);
    return {};
}

TStatus RemoveTree(const THostPath& path)
{
    struct stat st {};
    // lstat, so that a link to a folder is removed as a link and the folder it points to is kept.
    if (::lstat(path.CStr(), &st) != 0)
        return LastError(path);
    if (!S_ISDIR(st.st_mode))
        return Remove(path);
    const auto names = ListFolder(path);
    if (!names)
        return names.Error();
    for (const std::string& name : *names)
        if (auto removed = RemoveTree(path.Join(name)); !removed)
            return removed;
    if (sys::Rmdir(path.CStr()) != 0)
        return LastError(path);
    return {};
}

TStatus Flush(const std::vector<THostPath>& paths)
{
    // syncfs reports every write-back error that its file system met
    // since the descriptor was opened, and any not yet reported to anyone.
    // A file is on its folder's file system, and a path still to be made
    // (or gone) on that of its nearest existing folder: only folders are
    // looked at, each once, however many files they hold.
    std::set<THostPath> folders;
    for (const THostPath& path : paths)
        folders.insert(path.Folder());
    std::set<dev_t> flushed;
    // A copy, since the climb to an existing folder changes it.
    for (THostPath folder : folders) {
        struct stat st {};
        while (::stat(folder.CStr(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            THostPath parent = folder.Folder();
            // The folder of / is / and that of . is . again, which ends the climb.
            if (parent == folder)
                return TError {ENOENT, folder};
            folder = std::move(parent);
        }
        if (!flushed.insert(st.st_dev).second)
            continue;
        TFd fd(::open(folder.CStr(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.Valid())
            return LastError(folder);
        if (sys::SyncFs(fd.Get()) != 0)
            return LastError(folder);
    }
    return {};
}

// ---------------------------------------------------------------------------

struct TAppendFile::TOpen {
    TFd fd;
};

TAppendFile::TAppendFile(std::unique_ptr<TOpen> open, THostPath path) : open_(std::move(open)), path_(std::move(path))
{
}
// Defaulted here, where TOpen is complete, because destroying the unique_ptr needs the full type.
TAppendFile::TAppendFile(TAppendFile&&) noexcept = default;
TAppendFile& TAppendFile::operator=(TAppendFile&&) noexcept = default;
TAppendFile::~TAppendFile() = default;

TResult<TAppendFile> TAppendFile::Open(const THostPath& path)
{
    // O_APPEND puts each write at the file's current end, even when another process has added to
    // it.
    auto open = std::make_unique<TOpen>(
        TOpen {TFd(sys::Open(path.CStr(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644))});
    if (!open->fd.Valid())
        return LastError(path);
    return TAppendFile(std::move(open), path);
}

TStatus TAppendFile::Append(std::string_view bytes)
{
    return WriteAll(open_->fd.Get(), bytes, path_);
}

// ---------------------------------------------------------------------------

struct TFolderLock::THeld {
    TFd fd;
};

TFolderLock::TFolderLock(std::unique_ptr<THeld> held) : held_(std::move(held)) {}
TFolderLock::TFolderLock(TFolderLock&&) noexcept = default;
TFolderLock& TFolderLock::operator=(TFolderLock&&) noexcept = default;
TFolderLock::~TFolderLock() = default;

// The lock belongs to this open descriptor, so a second Try on the same folder conflicts even
// within one process, unless both are shared. LOCK_NB makes a conflict fail at once instead of
// waiting.
TResult<TFolderLock> TFolderLock::Try(const THostPath& folder, TMode mode)
{
    auto held = std::make_unique<THeld>(THeld {TFd(::open(folder.CStr(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))});
    if (!held->fd.Valid())
        return LastError(folder);
    const int operation = (mode == TMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    while (sys::Flock(held->fd.Get(), operation) != 0) {
        if (errno != EINTR)
            return LastError(folder);
    }
    return TFolderLock(std::move(held));
}

} // namespace hostfile
