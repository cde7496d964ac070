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

// Makes everything written to the file systems that hold these paths (or,
// for paths not there yet, their nearest existing folders) durable: one
// flush of each file system, however many files were written. Writes are
// not flushed one by one: a migration writes thousands of settings.
TStatus Flush(const std::vector<std::string>& paths);

} // namespace hostfile
