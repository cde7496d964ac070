/*
 * Replaces, inspects, locks, removes and flushes files on the host, reporting a failure as an
 * error code with the path it concerns. A replacing write goes through PrepareReplace, which
 * follows links and checks permissions, then ReplaceWith, which fills a TTempFile in the target's
 * folder and has PutInPlace give it the target's name. Until that last step the target is
 * untouched, and the temporary file's destructor clears up after an early return. Changes go
 * through hostfile::sys, where a test can fail them, while queries call the system directly.
 * Durability is a separate step: the caller passes the written paths to Flush.
 */
#include "platform/HostFile.h"

#include "platform/HostCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>

namespace hostfile {

namespace {

// Whether an unnamed file can be given a name through /proc/self/fd.
bool CanLinkUnnamedFiles()
{
    // Asked once and kept for the life of the process. LinkFd may have to fall back on this
    // folder, so without it a named temporary file is used from the start.
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

std::string RandomSuffix()
{
    // The process id goes into the upper 32 bits, above the random seed, so two processes differ
    // even if their seeds agree. A clash is still harmless: Beside creates with O_EXCL and tries
    // another suffix.
    static std::mt19937_64 engine {std::random_device {}() ^ (static_cast<std::uint64_t>(::getpid()) << 32)};
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(6, '\0');
    // sizeof counts the terminating zero, so one is taken off to leave the 62 characters.
    for (char& c : s)
        c = kChars[engine() % (sizeof(kChars) - 1)];
    return s;
}

// ".<name>.pelmor-tmp-XXXXXX" beside the target: hidden, and longer than
// the target's own name, so it never takes a name that a file of ours has.
std::string TempNameFor(const std::string& target)
{
    static const std::string kTag = ".pelmor-tmp-";
    // A file name may have 255 bytes. The dot, the 12 bytes of the tag and the 6 of the suffix
    // leave 236 for the target's name, so even a 250-byte name yields a valid temporary one.
    const std::string name = CutName(NameOf(target), 255 - 1 - kTag.size() - 6);
    return Join(FolderOf(target), "." + name + kTag + RandomSuffix());
}

bool NobodyMayWrite(const struct stat& st)
{
    return (st.st_mode & 0222) == 0;
}

} // namespace

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".". Both "/" and "." give themselves,
// which is how the loops that climb towards the root know when to stop.
std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The room is in bytes, and the cut never splits a UTF-8 character. With room 2, "aé" (61 C3 A9)
// has a continuation byte at index 2, so the cut moves back to 1 and "a" remains.
std::string CutName(std::string name, std::size_t room)
{
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;   // a continuation byte: the character starts before it
        name.resize(cut);
    }
    return name;
}

TFd& TFd::operator=(TFd&& other) noexcept
{
    // Closing first would lose the descriptor if an object were assigned to itself.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

int TFd::Close()
{
    int rc = 0;
    if (fd_ >= 0)
        rc = ::close(fd_);
    // Forgotten even when close fails: Linux has released the number by then, and a second close
    // could hit a file that another thread has just opened.
    fd_ = -1;
    return rc;
}

// A rename needs rights on the folder only, so it would replace a write-protected file without
// complaint. This check is what makes such a file refuse.
TStatus MayReplace(const std::string& path, const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return TError {EISDIR, path};
    if (!S_ISREG(st.st_mode))
        return TError {EINVAL, path};
    // The access test lets root write whatever the mode says, so for root the mode bits decide:
    // 0444 is refused, 0644 is not.
    if (::geteuid() == 0)
        return NobodyMayWrite(st) ? TStatus(TError {EACCES, path}) : TStatus();
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return LastError(path);
    return {};
}

// Looks at the mode bits alone, for root's sake. It does not show that this user may write;
// MayCreateIn asks that as well.
TStatus MayWriteInto(const std::string& folder, const struct stat& st)
{
    if (!S_ISDIR(st.st_mode))
        return TError {ENOTDIR, folder};
    if (NobodyMayWrite(st))
        return TError {EACCES, folder};
    return {};
}

TResult<std::string> FinalTarget(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A path that is missing or cannot be examined is returned as it stands. A dangling link
        // therefore resolves to the place where its file would be created.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        // Links in /proc report a size of 0, so a full path's length is allowed for then.
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return LastError(path);
        target.resize(static_cast<std::size_t>(n));
        // A relative link counts from the folder that holds it: "/a/l" pointing to "b/c" becomes
        // "/a/b/c".
        if (target.empty() || target[0] != '/')
            target = Join(FolderOf(path), target);
        path = std::move(target);
    }
    return TError {ELOOP, path};
}

// ---------------------------------------------------------------------------

TResult<TTempFile> TTempFile::Beside(const std::string& target, bool unnamedIfPossible)
{
    // The temporary file must share the target's folder, because neither a rename nor a link can
    // cross file systems.
    const std::string folder = FolderOf(target);
    if (unnamedIfPossible && CanLinkUnnamedFiles()) {
        // O_TMPFILE takes the folder's path. O_EXCL must stay out here, as it would forbid naming
        // the file later.
        const int fd = sys::Open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0)
            return TTempFile(fd, std::string());
        // Not every file system (or kernel) has unnamed files.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return LastError(folder);
    }
    // Made with 0666 so that the umask decides, as for any new file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = TempNameFor(target);
        // O_EXCL guarantees that the file is newly made by us, which is what entitles the
        // destructor to delete it.
        const int fd = sys::Open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0)
            return TTempFile(fd, std::move(path));
        if (errno != EEXIST)
            return LastError(folder);
    }
    return TError {EEXIST, folder};
}

TTempFile::TTempFile(TTempFile&& other) noexcept : fd_(std::move(other.fd_)), path_(std::move(other.path_))
{
    // A moved-from string may keep its content, and the old object's destructor would then delete
    // the file that now belongs to the new one.
    other.path_.clear();
}

TTempFile::~TTempFile()
{
    fd_.Close();
    // An unnamed file vanishes with its descriptor. An empty path means either that or a file
    // already put in place, and neither may be unlinked.
    if (!path_.empty())
        sys::Unlink(path_.c_str());
}

TStatus TTempFile::Write(std::string_view bytes)
{
    return WriteAll(fd_.Get(), bytes, path_);
}

// To replace an existing file the object must have been made with a name, since the unnamed branch
// does not look at replace and fails with EEXIST on a taken name. After success the descriptor is
// closed and the object is spent.
TStatus TTempFile::PutInPlace(const std::string& target, bool replace, struct stat* placed)
{
    if (placed && ::fstat(fd_.Get(), placed) != 0)
        return LastError(target);
    if (path_.empty()) {
        // Still open: an unnamed file is named through its descriptor, and
        // never replaces anything.
        if (sys::LinkFd(fd_.Get(), target.c_str()) != 0)
            return LastError(target);
        // Some file systems report a failed write only at the close; the
        // name given a moment ago goes again then.
        if (fd_.Close() != 0) {
            // Kept before the unlink, which may overwrite errno.
            const TError error = LastError(target);
            sys::Unlink(target.c_str());
            return error;
        }
    } else {
        // A named file is closed before it replaces anything, for the same
        // reason.
        if (fd_.Close() != 0)
            return LastError(path_);
        if (replace) {
            if (sys::Rename(path_.c_str(), target.c_str()) != 0)
                return LastError(target);
        } else if (sys::RenameNoReplace(path_.c_str(), target.c_str()) != 0) {
            if (errno != EINVAL && errno != ENOSYS)
                return LastError(target);
            // A file system without the no-replace rename: look, then rename.
            struct stat existing {};
            // lstat, so that a dangling link also counts as a taken name.
            if (::lstat(target.c_str(), &existing) == 0)
                return TError {EEXIST, target};
            if (sys::Rename(path_.c_str(), target.c_str()) != 0)
                return LastError(target);
        }
        // Reached only after a successful rename. Any earlier return keeps the path, and the
        // destructor then removes the temporary file.
        path_.clear();
    }
    return {};
}

// ---------------------------------------------------------------------------

TResult<TReplaceTarget> PrepareReplace(const std::string& path)
{
    // Resolved first because a rename onto a link would replace the link itself and leave the file
    // behind it unchanged.
    auto final = FinalTarget(path);
    if (!final)
        return final.Error();
    TReplaceTarget target;
    target.path = std::move(*final);
    if (::stat(target.path.c_str(), &target.st) == 0) {
        if (auto may = MayReplace(target.path, target.st); !may)
            return may.Error();
        target.exists = true;
    } else if (errno != ENOENT) {
        // A missing file is no error and leaves only the folder to check. The folder itself must
        // already exist.
        return LastError(target.path);
    }
    struct stat folder {};
    const std::string folderPath = FolderOf(target.path);
    if (::stat(folderPath.c_str(), &folder) != 0)
        return LastError(folderPath);
    if (auto may = MayWriteInto(folderPath, folder); !may)
        return may.Error();
    return target;
}

TResult<struct stat> ReplaceWith(const TReplaceTarget& target, std::initializer_list<std::string_view> pieces)
{
    auto temp = TTempFile::Beside(target.path, false);
    if (!temp)
        return temp.Error();
    for (std::string_view piece : pieces)
        if (auto written = temp->Write(piece); !written)
            return written.Error();
    if (target.exists) {
        // Owner first: a change of owner clears the set-id bits.
        if (target.st.st_uid != ::geteuid() || target.st.st_gid != ::getegid())
            sys::FChown(temp->Fd(), target.st.st_uid, target.st.st_gid);   // as far as we may
        // fchmod is not subject to the umask, so an old 0640 comes out as 0640. A file that did
        // not exist before keeps the mode the umask gave it.
        if (sys::FChmod(temp->Fd(), target.st.st_mode & 07777) != 0)
            return LastError(temp->Path());
    }
    // No flush per write: the rename replaces the file as a whole, so a
    // program that dies at any moment leaves the old content or the new.
    // What must survive a power loss is flushed in one batch (Flush).
    struct stat placed {};
    if (auto put = temp->PutInPlace(target.path, true, &placed); !put)
        return put.Error();
    return placed;
}

// A write may take only part: of 10 bytes the first call may accept 4, and the next one sends the
// other 6. A write that takes nothing becomes EIO, as repeating it could go on forever.
TStatus WriteAll(int fd, std::string_view bytes, const std::string& path)
{
    while (!bytes.empty()) {
        const ssize_t n = sys::Write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return LastError(path);
        }
        if (n == 0)
            return TError {EIO, path};
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

TStatus MakeFolders(const std::string& path, mode_t mode)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? TStatus() : TStatus(TError {ENOTDIR, path});
    if (errno != ENOENT)
        return LastError(path);
    const std::string parent = FolderOf(path);
    // Parents come first: for "/a/b/c" with only "/a" present, "/a/b" is made and then "/a/b/c".
    // If a later step fails, the folders already made stay.
    if (parent != path && parent != "." && parent != "/")
        if (auto made = MakeFolders(parent, mode); !made)
            return made;
    // EEXIST is accepted since another process may have made the folder meanwhile, or the path may
    // end in a slash. The stat below decides whether it really is a folder.
    if (sys::Mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return LastError(path);
    if (::stat(path.c_str(), &st) != 0)
        return LastError(path);
    return S_ISDIR(st.st_mode) ? TStatus() : TStatus(TError {ENOTDIR, path});
}

TStatus Remove(const std::string& path)
{
    if (sys::Unlink(path.c_str()) != 0)
        return LastError(path);
    return {};
}

TStatus RemoveTree(const std::string& path)
{
    struct stat st {};
    // lstat, so that a link to a folder is removed as a link and what it leads to is left alone.
    if (::lstat(path.c_str(), &st) != 0)
        return LastError(path);
    if (!S_ISDIR(st.st_mode))
        return Remove(path);
    // All names are read and the folder is closed before anything is deleted. The listing is thus
    // not changed under readdir, and a deep tree does not hold one descriptor open per level.
    std::vector<std::string> names;
    {
        DIR* dir = ::opendir(path.c_str());
        if (!dir)
            return LastError(path);
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    // Stops at the first failure, leaving the remaining entries in place.
    for (const std::string& name : names)
        if (auto removed = RemoveTree(Join(path, name)); !removed)
            return removed;
    if (sys::Rmdir(path.c_str()) != 0)
        return LastError(path);
    return {};
}

// ---------------------------------------------------------------------------

TResult<TEntryKind> KindAt(const std::string& path)
{
    const auto kindOf = [](const struct stat& st) {
        return S_ISREG(st.st_mode) ? TEntryKind::File : S_ISDIR(st.st_mode) ? TEntryKind::Folder : TEntryKind::Other;
    };
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // ENOTDIR means that a part of the path above is a file, so nothing can exist at this path
        // either.
        if (errno == ENOENT || errno == ENOTDIR)
            return TEntryKind::Missing;
        return LastError(path);
    }
    if (!S_ISLNK(st.st_mode))
        return kindOf(st);
    if (::stat(path.c_str(), &st) != 0) {
        // Links that run in a circle count as leading nowhere. Other failures, such as a refused
        // permission, stay errors because they leave the kind unknown.
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
            return TEntryKind::DanglingLink;
        return LastError(path);
    }
    return kindOf(st);
}

TResult<std::uint64_t> ReadableFileSize(const std::string& path)
{
    // Non-blocking, so that a pipe put in a file's place cannot hold us.
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid())
        return LastError(path);
    struct stat st {};
    // Asked of the open descriptor, so the size belongs to the very file that proved readable.
    if (::fstat(fd.Get(), &st) != 0)
        return LastError(path);
    if (!S_ISREG(st.st_mode))
        return TError {S_ISDIR(st.st_mode) ? EISDIR : EINVAL, path};
    return static_cast<std::uint64_t>(st.st_size);
}

TStatus MayCreateIn(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return LastError(folder);
    if (auto may = MayWriteInto(folder, st); !may)
        return may;
    // Adding a name to a folder takes search permission as well as write permission, judged by the
    // effective user.
    if (::geteuid() != 0 && ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return LastError(folder);
    // Root is refused nothing by the permission test, not even on a file
    // system mounted read-only.
    struct statvfs fs {};
    // If this query itself fails, creation is not ruled out, and the answer stays yes.
    if (::statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0)
        return TError {EROFS, folder};
    return {};
}

TResult<std::string> NearestFolder(const std::string& path)
{
    std::string at = path;
    for (;;) {
        struct stat st {};
        if (::stat(at.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                return at;
            return TError {ENOTDIR, at};
        }
        // Both errors mean climbing on: with only "/a" present, "/a/b/c" ends at "/a". When a file
        // stands in the way, the climb reaches it and reports ENOTDIR with that file's path.
        if (errno != ENOENT && errno != ENOTDIR)
            return LastError(at);
        if (::lstat(at.c_str(), &st) == 0)
            return TError {ENOTDIR, at};   // a link that leads nowhere
        const std::string parent = FolderOf(at);
        // The root, or a relative path with no existing folder in it, ends the climb, and the
        // error names the path first asked for.
        if (parent == at || parent == ".")
            return TError {ENOENT, path};
        at = parent;
    }
}

TResult<TSpace> SpaceAt(const std::string& folder)
{
    struct stat st {};
    struct statvfs fs {};
    if (::stat(folder.c_str(), &st) != 0 || ::statvfs(folder.c_str(), &fs) != 0)
        return LastError(folder);
    // f_bavail counts units of f_frsize and leaves out blocks reserved for root: 1000 units of
    // 4096 make 4,096,000 bytes. The device number returned with it shows when two folders draw on
    // the same space.
    const std::uint64_t unit = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    return TSpace {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(fs.f_bavail) * unit,
                   unit, (fs.f_flag & ST_RDONLY) != 0};
}

// The change time is included because a program can set the modification time back but not this
// one. Times become nanoseconds, 2 s and 5 ns giving 2,000,000,005, and are widened to 64 bits
// before the multiplication.
TFileSnapshot SnapshotOf(const struct stat& st)
{
    const auto ns = [](const struct timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

TResult<TFileSnapshot> SnapshotAt(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return LastError(path);
    return SnapshotOf(st);
}

TResult<TFolderLock> TFolderLock::Try(const std::string& folder, TMode mode)
{
    TFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid())
        return LastError(folder);
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting.
    const int operation = (mode == TMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    while (sys::Flock(fd.Get(), operation) != 0) {
        if (errno != EINTR)
            return LastError(folder);
    }
    // The lock belongs to the open descriptor and ends when that is closed. O_CLOEXEC keeps a
    // program started meanwhile from holding it on.
    return TFolderLock(std::move(fd));
}

// ---------------------------------------------------------------------------

TStatus Flush(const std::vector<std::string>& paths)
{
    // syncfs reports every write-back error that its file system met
    // since the descriptor was opened, and any not yet reported to anyone.
    // A file is on its folder's file system, and a path still to be made
    // (or gone) on that of its nearest existing folder: only folders are
    // looked at, each once, however many files they hold.
    std::set<std::string> folders;
    for (const std::string& path : paths)
        folders.insert(FolderOf(path));
    std::set<dev_t> flushed;
    for (std::string folder : folders) {
        struct stat st {};
        // Climbs until a folder exists. The root and "." are their own parents, which ends the
        // loop with an error if even they cannot be examined.
        while (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            const std::string parent = FolderOf(folder);
            if (parent == folder)
                return TError {ENOENT, folder};
            folder = parent;
        }
        // Two folders on one device need a single syncfs, as it covers the whole file system.
        if (!flushed.insert(st.st_dev).second)
            continue;
        TFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.Valid())
            return LastError(folder);
        if (sys::SyncFs(fd.Get()) != 0)
            return LastError(folder);
    }
    return {};
}

} // namespace hostfile
