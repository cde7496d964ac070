#pragma once
// Looking at the host's file system without changing it: what stands at a
// path, which file it is, what a folder holds, and what this process may do
// there. Each look asks the system the way the write itself will, so a look
// that passes is a write that would not be refused.

#include "host/HostPath.h"
#include "host/HostResult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hostfile {

// Which file a look found, and the marks that any change of its bytes or
// attributes moves. This one type answers both questions the program asks
// of files: "the same file?" (SameFile: two paths, or two looks, led to one
// file) and "unchanged since?" (==: one file, and nothing changed it between
// the two looks).
struct TFileIdentity {
    std::uint64_t volume = 0;      // the file system: device, volume serial number
    std::uint64_t index = 0;       // the file on it: inode, file index
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;   // nanoseconds since the epoch
    std::int64_t changedNs = 0;    // the last change of bytes or attributes, which cannot be set back

    bool SameFile(const TFileIdentity& other) const noexcept
    {
        return volume == other.volume && index == other.index;
    }
    bool operator==(const TFileIdentity&) const = default;

    // Orders identities by file alone, for sets and maps of files.
    struct TByFile {
        bool operator()(const TFileIdentity& a, const TFileIdentity& b) const noexcept
        {
            return a.volume != b.volume ? a.volume < b.volume : a.index < b.index;
        }
    };
};

enum class TFileKind { File, Folder, Link, Other };

// Permission bits in the octal form 07777: read, write, search for the
// owner, the group and others, and the set-id and sticky bits. A system
// without them reports what its attributes amount to (0444 for read-only).
using TFileMode = std::uint32_t;

// The file's owner: user and group numbers (zero where the system has none).
struct TFileOwner {
    std::uint32_t user = 0;
    std::uint32_t group = 0;
    bool operator==(const TFileOwner&) const = default;
};

struct TFileStatus {
    TFileKind kind = TFileKind::Other;
    TFileIdentity identity;
    TFileMode mode = 0;
    TFileOwner owner;

    std::uint64_t Size() const noexcept { return identity.size; }
    // Read-only: no write bit for anyone (on Windows, the read-only attribute).
    bool NobodyMayWrite() const noexcept { return (mode & 0222) == 0; }
};

// The status of what path names, following links (ENOENT: nothing there).
TResult<TFileStatus> StatusOf(const THostPath& path);
// The same without following a link at path itself.
TResult<TFileStatus> LinkStatusOf(const THostPath& path);

// What the symbolic link at path holds: the path it leads to, as written
// (EINVAL when path is no link).
TResult<std::string> ReadLink(const THostPath& path);

// The names a folder holds, in the order the system gives them, without
// "." and "..".
TResult<std::vector<std::string>> ListFolder(const THostPath& folder);

// The path with every link, "." and ".." resolved; what it names must exist.
TResult<THostPath> RealPath(const THostPath& path);

// The process's current folder.
TResult<THostPath> CurrentFolder();

// The time on the clock that file times are given in, nanoseconds since the
// epoch.
std::int64_t FileClockNowNs();

// Whether the file system that holds path keeps file times finer than a
// second or two (false for FAT and exFAT, whose two-second times would let
// a change keep a file's time).
TResult<bool> KeepsFineTimes(const THostPath& path);

// What a path names, following links; a link that leads nowhere (or round
// in a circle) is told apart from nothing at all.
enum class TEntryKind { Missing, File, Folder, DanglingLink, Other };
TResult<TEntryKind> KindAt(const THostPath& path);

// Whether this process may read path, as the system's permission test says.
TStatus MayRead(const THostPath& path);

// The size of the file at path, when this process can read it: it is
// opened for reading and closed again, so every rule of the system
// (permission bits, access lists, a file gone meanwhile) has its say.
// EISDIR or EINVAL for anything but a file.
TResult<std::uint64_t> ReadableFileSize(const THostPath& path);

// Whether this process may replace the existing file at path: it must be
// allowed to write the file itself, as on Windows, where a writable folder
// does not make another user's file ours to overwrite. The administrator
// may write anything, so for it a file whose permission bits let nobody
// write is read-only, as the read-only attribute would make it.
TStatus MayReplace(const THostPath& path, const TFileStatus& status);

// Whether new files may be made in a folder: not when its permission bits
// let nobody write, also for the administrator.
TStatus MayWriteInto(const THostPath& folder, const TFileStatus& status);

// Whether this process may make new entries in folder: its permission bits
// must let someone write (MayWriteInto), a process that is not the
// administrator must be allowed to write into and search it, and its file
// system must not be mounted read-only (EROFS).
TStatus MayCreateIn(const THostPath& folder);

// The folder at or above path that exists: where the folders still missing
// down to path would be made. ENOTDIR when the nearest thing that exists is
// not a folder (a file, or a link that leads nowhere): nothing can be made
// below it.
TResult<THostPath> NearestFolder(const THostPath& path);

// The file system that holds folder, as this process may use it.
struct TSpace {
    std::uint64_t fileSystem = 0;   // one number per file system (TFileIdentity::volume)
    std::uint64_t available = 0;    // bytes an ordinary user may still take (the administrator's reserve left alone)
    std::uint64_t blockSize = 0;    // the unit a file's size takes on the disk
    bool readOnly = false;
};
TResult<TSpace> SpaceAt(const THostPath& folder);

} // namespace hostfile
