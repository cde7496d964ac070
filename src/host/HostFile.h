#pragma once
// Reading and writing host files, the one way. A read takes a file whole in
// one open. A write fills a new file beside its target and puts it in place
// as a whole, so a reader (or a program that dies, or a disk that fills)
// sees the old content or the new, never a part. Settings writes, text
// saves and copies all come through here, and so do the rule for when a
// file may be replaced and the flush that makes writes durable.

#include "host/HostPath.h"
#include "host/HostResult.h"
#include "host/HostStatus.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hostfile {

// A regular file as one read saw it: its bytes, and its status as the open
// file had it (the bytes may be fewer or more when it changed meanwhile).
struct TFileContents {
    std::string bytes;
    TFileStatus status;
};

// The whole of a regular file, opened so that a pipe put in its place
// cannot hold the program. EISDIR or EINVAL for anything but a file, EFBIG
// for one of more than limit bytes.
TResult<TFileContents> ReadWholeFile(const THostPath& path, std::uint64_t limit);

// The file that a write of path replaces: a symbolic link's final target,
// so the link itself stays.
TResult<THostPath> FinalTarget(THostPath path);

// The file at path, and whether it may be replaced.
struct TReplaceTarget {
    THostPath path;          // the final target of path's links
    bool exists = false;
    TFileStatus status;      // its status when it exists
};

// Where a write of path lands, refused (EISDIR, EINVAL for another kind of
// file, EACCES by the rules of MayReplace and MayWriteInto, ENOTDIR...)
// when it may not be replaced.
TResult<TReplaceTarget> PrepareReplace(const THostPath& path);

// Writes the pieces, one after another, into a new file beside the target
// and puts it in place as a whole; a file that is replaced keeps its owner
// (where the process may give it) and permission bits, a new one gets the
// ones new files get. The old file stays untouched on failure. Gives the
// status of the new file.
TResult<TFileStatus> ReplaceWith(const TReplaceTarget& target, std::initializer_list<std::string_view> pieces);

// Makes a folder and any missing folders above it, each with mode (less
// what the system takes off new files' modes).
TStatus MakeFolders(const THostPath& path, TFileMode mode = 0777);

// Removes a file, or a folder with everything in it.
TStatus Remove(const THostPath& path);
TStatus RemoveTree(const THostPath& path);

// Makes everything written to the file systems that hold these paths (or,
// for paths not there yet, their nearest existing folders) durable: one
// flush of each file system, however many files were written. Writes are
// not flushed one by one: a migration writes thousands of settings.
TStatus Flush(const std::vector<THostPath>& paths);

// A file that text is added to at its end, as a log is: made when it is
// missing (readable by everyone, writable by its owner), never cut short,
// and closed with the object.
class TAppendFile {
public:
    static TResult<TAppendFile> Open(const THostPath& path);

    // Adds all of bytes at the file's end.
    TStatus Append(std::string_view bytes);

    TAppendFile(TAppendFile&&) noexcept;
    TAppendFile& operator=(TAppendFile&&) noexcept;
    ~TAppendFile();

    struct TOpen;   // the open file, as the host holds it

private:
    TAppendFile(std::unique_ptr<TOpen> open, THostPath path);
    std::unique_ptr<TOpen> open_;
    THostPath path_;
};

// An advisory lock on a folder, held while the object lives: the other
// processes that lock the same folder, and other locks of this one, see it.
// Nothing on disk changes.
class TFolderLock {
public:
    enum class TMode { Shared, Exclusive };
    // Takes it without waiting: EWOULDBLOCK while a lock that excludes it is
    // held.
    static TResult<TFolderLock> Try(const THostPath& folder, TMode mode);

    TFolderLock(TFolderLock&&) noexcept;
    TFolderLock& operator=(TFolderLock&&) noexcept;
    ~TFolderLock();

    struct THeld;   // the open folder, as the host holds it

private:
    explicit TFolderLock(std::unique_ptr<THeld> held);
    std::unique_ptr<THeld> held_;
};

} // namespace hostfile
