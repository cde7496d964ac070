#pragma once
// Writing host files, the one way: a new file is filled beside its target
// and put in place as a whole, so a reader (or a program that dies, or a
// disk that fills) sees the old content or the new, never a part. Settings
// writes, text saves and copies all come through here, and so do the rule
// for when a file may be replaced and the flush that makes writes durable.

#include "platform/HostResult.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hostfile {

// The folder part of a host path: "." for a bare name, "/" at the root.
std::string FolderOf(const std::string& path);
// The name part of a host path.
std::string NameOf(const std::string& path);
// folder "/" name, without a doubled "/" at the root.
std::string Join(const std::string& folder, const std::string& name);
// A host name (UTF-8) cut to at most room bytes, never inside a character.
std::string CutName(std::string name, std::size_t room);

class TFd {
public:
    explicit TFd(int fd = -1) : fd_(fd) {}
    ~TFd() { Close(); }
    TFd(TFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    TFd& operator=(TFd&& other) noexcept;
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Close();

private:
    int fd_;
};

// Whether this process may replace the existing file at path: it must be
// allowed to write the file itself, as on Windows, where a writable folder
// does not make another user's file ours to overwrite. Root may write
// anything, so for root a file whose permission bits let nobody write is
// read-only, as the read-only attribute would make it.
TStatus MayReplace(const std::string& path, const struct stat& st);

// Whether new files may be made in a folder: not when its permission bits
// let nobody write, also for root.
TStatus MayWriteInto(const std::string& folder, const struct stat& st);

// The file that a write of path replaces: a symbolic link's final target,
// so the link itself stays.
TResult<std::string> FinalTarget(std::string path);

// A new file beside a target, filled, then put in the target's place.
// Where the file system allows it and nothing is to be replaced, the file
// has no name until it is put in place (nothing can ever be left behind);
// otherwise it is a hidden name that no other file has. Until it is put in
// place, destroying it removes it.
class TTempFile {
public:
    // unnamedIfPossible: the file will not replace another.
    static TResult<TTempFile> Beside(const std::string& target, bool unnamedIfPossible);

    TTempFile(TTempFile&& other) noexcept;
    TTempFile& operator=(TTempFile&&) = delete;
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile();

    int Fd() const { return fd_.Get(); }
    // The hidden name, empty while the file is unnamed.
    const std::string& Path() const { return path_; }

    // Appends bytes at the file's current position.
    TStatus Write(std::string_view bytes);

    // Puts the file under target. With replace false only while that name
    // is free: EEXIST when something has taken it. Closes the file; the
    // status of what was put in place is in placed.
    TStatus PutInPlace(const std::string& target, bool replace, struct stat* placed = nullptr);

private:
    TTempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    TFd fd_;
    std::string path_;
};

// The file at path, and whether it may be replaced.
struct TReplaceTarget {
    std::string path;         // the final target of path's links
    bool exists = false;
    struct stat st {};        // its status when it exists
};

// Where a write of path lands, refused (EISDIR, EINVAL for another kind of
// file, EACCES by the rules above, ENOTDIR...) when it may not be replaced.
TResult<TReplaceTarget> PrepareReplace(const std::string& path);

// Writes the pieces, one after another, into a new file beside the target
// and puts it in place as a whole; a file that is replaced keeps its owner
// (where the process may give it) and permission bits, a new one gets the
// umask's. The old file stays untouched on failure. Gives the status of
// the new file.
TResult<struct stat> ReplaceWith(const TReplaceTarget& target, std::initializer_list<std::string_view> pieces);

// Makes a folder and any missing folders above it, each with mode (less
// the umask).
TStatus MakeFolders(const std::string& path, mode_t mode = 0777);

// Removes a file, or a folder with everything in it.
TStatus Remove(const std::string& path);
TStatus RemoveTree(const std::string& path);

// Writes all of bytes at fd's current position; path names fd in errors.
TStatus WriteAll(int fd, std::string_view bytes, const std::string& path);

// ---------------------------------------------------------------------------
// Looks taken before anything is written: what stands at a path, and what
// this process may do there. Each asks the system the way the write itself
// will, so a look that passes is a write that would not be refused.

// What a path names, following links; a link that leads nowhere (or round
// in a circle) is told apart from nothing at all.
enum class TEntryKind { Missing, File, Folder, DanglingLink, Other };
TResult<TEntryKind> KindAt(const std::string& path);

// The size of the file at path, when this process can read it: it is
// opened for reading and closed again, so every rule of the system
// (permission bits, access lists, a file gone meanwhile) has its say.
// EISDIR or EINVAL for anything but a file.
TResult<std::uint64_t> ReadableFileSize(const std::string& path);

// Whether this process may make new entries in folder: its permission bits
// must let someone write (MayWriteInto), a process that is not root must be
// allowed to write into and search it, and its file system must not be
// mounted read-only (EROFS).
TStatus MayCreateIn(const std::string& folder);

// The folder at or above path that exists: where the folders still missing
// down to path would be made. ENOTDIR when the nearest thing that exists is
// not a folder (a file, or a link that leads nowhere): nothing can be made
// below it.
TResult<std::string> NearestFolder(const std::string& path);

// The file system that holds folder, as this process may use it.
struct TSpace {
    std::uint64_t fileSystem = 0;   // one number per file system
    std::uint64_t available = 0;    // bytes an ordinary user may still take (root's reserve left alone)
    std::uint64_t blockSize = 0;    // the unit a file's size takes on the disk
    bool readOnly = false;
};
TResult<TSpace> SpaceAt(const std::string& folder);

// A file as a copy read it: which file it is, and the marks that any change
// of its bytes or attributes moves.
struct TFileSnapshot {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;   // nanoseconds since the epoch
    std::int64_t changedNs = 0;
    bool operator==(const TFileSnapshot&) const = default;
};
TFileSnapshot SnapshotOf(const struct stat& st);
// The file at path, following links.
TResult<TFileSnapshot> SnapshotAt(const std::string& path);

// An advisory lock on a folder, held while the object lives: the other
// processes that lock the same folder, and other locks of this one, see it.
// Nothing on disk changes.
class TFolderLock {
public:
    enum class TMode { Shared, Exclusive };
    // Takes it without waiting: EWOULDBLOCK while a lock that excludes it is
    // held.
    static TResult<TFolderLock> Try(const std::string& folder, TMode mode);

private:
    explicit TFolderLock(TFd fd) : fd_(std::move(fd)) {}
    TFd fd_;
};

// ---------------------------------------------------------------------------

// Makes everything written to the file systems that hold these paths (or,
// for paths not there yet, their nearest existing folders) durable: one
// flush of each file system, however many files were written. Writes are
// not flushed one by one: a migration writes thousands of settings.
TStatus Flush(const std::vector<std::string>& paths);

} // namespace hostfile
