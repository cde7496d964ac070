#pragma once
// What the POSIX implementation of the host layer shares among its files:
// descriptors, errors from errno, statuses from struct stat, and the new
// file that every write fills beside its target.

#include "host/HostPath.h"
#include "host/HostResult.h"
#include "host/HostStatus.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace hostfile {

// The error errno holds now, for path.
inline TError LastError(THostPath path)
{
    return {errno, std::move(path)};
}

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

inline std::int64_t Nanoseconds(const struct timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct timespec TimespecFrom(std::int64_t nanoseconds);   // times before the epoch too

// Every look at a file goes through here: inline, so that a look costs its
// system call and little more.
inline TFileStatus StatusFrom(const struct stat& st)
{
    TFileStatus status;
    status.kind = S_ISREG(st.st_mode)   ? TFileKind::File
                  : S_ISDIR(st.st_mode) ? TFileKind::Folder
                  : S_ISLNK(st.st_mode) ? TFileKind::Link
                                        : TFileKind::Other;
    status.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                       static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    status.mode = static_cast<TFileMode>(st.st_mode & 07777);
    status.owner = {static_cast<std::uint32_t>(st.st_uid), static_cast<std::uint32_t>(st.st_gid)};
    return status;
}

// A regular file opened for reading, with its status: non-blocking, so
// that a pipe put in a file's place cannot hold the program. EISDIR or
// EINVAL for anything but a file.
struct TOpenFile {
    TFd fd;
    struct stat st {};
};
TResult<TOpenFile> OpenRegularFile(const THostPath& path);

// Whether this process runs as root, whom no permission bit refuses.
bool IsRoot();

// Writes all of bytes at fd's current position; path names fd in errors.
TStatus WriteAll(int fd, std::string_view bytes, const THostPath& path);

// A new file beside a target, filled, then put in the target's place.
// Where the file system allows it and nothing is to be replaced, the file
// has no name until it is put in place (nothing can ever be left behind);
// otherwise it is a hidden name that no other file has. Until it is put in
// place, destroying it removes it.
class TTempFile {
public:
    // unnamedIfPossible: the file will not replace another.
    static TResult<TTempFile> Beside(const THostPath& target, bool unnamedIfPossible);

    TTempFile(TTempFile&& other) noexcept;
    TTempFile& operator=(TTempFile&&) = delete;
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile();

    int Fd() const { return fd_.Get(); }
    // The hidden name, empty while the file is unnamed.
    const THostPath& Path() const { return path_; }

    // Appends bytes at the file's current position.
    TStatus Write(std::string_view bytes);

    // Puts the file under target. With replace false only while that name
    // is free: EEXIST when something has taken it. Closes the file; the
    // status of what was put in place is in placed.
    TStatus PutInPlace(const THostPath& target, bool replace, struct stat* placed = nullptr);

private:
    TTempFile(int fd, THostPath path) : fd_(fd), path_(std::move(path)) {}

    TFd fd_;
    THostPath path_;
};

} // namespace hostfile
