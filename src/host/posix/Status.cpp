/*
 * Answers questions about paths through POSIX calls: what is there, where it really lies, whether
 * it may be read, replaced or added to, and how much room there is. Nothing is remembered between
 * calls, so an answer holds only for the moment it was taken. A failed call becomes an error made
 * of errno and the path concerned. KindAt sorts what it finds through EntryKindOf, MayCreateIn
 * starts from StatusOf, and ReadableFileSize relies on OpenRegularFile.
 */
#include "host/HostStatus.h"

#include "host/posix/Posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace hostfile {

namespace {

TEntryKind EntryKindOf(const struct stat& st)
{
    // KindAt passes in either something that is not a link or what a link leads to, so pipes,
    // sockets and devices are what end as Other.
    return S_ISREG(st.st_mode) ? TEntryKind::File : S_ISDIR(st.st_mode) ? TEntryKind::Folder : TEntryKind::Other;
}

} // namespace

TResult<TFileStatus> StatusOf(const THostPath& path)
{
    struct stat st {};
    // stat follows links, so the status is that of the final file and its kind is never Link.
    if (::stat(path.CStr(), &st) != 0)
        return LastError(path);
    return StatusFrom(st);
}

TResult<TFileStatus> LinkStatusOf(const THostPath& path)
{
    struct stat st {};
    // lstat stops at the link itself, which then shows as Link with its own size and times.
    if (::lstat(path.CStr(), &st) != 0)
        return LastError(path);
    return StatusFrom(st);
}

TResult<std::string> ReadLink(const THostPath& path)
{
    std::string target(PATH_MAX + 1, '\0');
    // readlink writes no terminating zero; the count it returns is what sets the length of the
    // string.
    const ssize_t n = ::readlink(path.CStr(), target.data(), target.size());
    if (n < 0)
        return LastError(path);
    target.resize(static_cast<std::size_t>(n));
    return target;
}

TResult<std::vector<std::string>> ListFolder(const THostPath& folder)
{
    struct TCloseDir {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    // Owned from here on, so the folder is closed on every return, and also when adding a name
    // throws.
    const std::unique_ptr<DIR, TCloseDir> dir(::opendir(folder.CStr()));
    if (!dir)
        return LastError(folder);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        // The folder itself and its parent are left out; the names come in the order the system
        // gives, unsorted.
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return names;
}

TResult<THostPath> RealPath(const THostPath& path)
{
    // With a null buffer realpath allocates the result with malloc, hence free as the deleter.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.CStr(), nullptr), &std::free);
    if (!resolved)
        return LastError(path);
    return THostPath(resolved.get());
}

TResult<THostPath> CurrentFolder()
{
    std::string buffer(PATH_MAX, '\0');
    if (!::getcwd(buffer.data(), buffer.size()))
        return LastError(THostPath());
    // The buffer is still PATH_MAX long here, so it is cut at the first zero.
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return THostPath(std::move(buffer));
}

std::int64_t FileClockNowNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The real-time clock counts from the same epoch as st_mtim, so the two can be compared.
    return Nanoseconds(now);
}

TResult<bool> KeepsFineTimes(const THostPath& path)
{
    struct statfs fs {};
    if (::statfs(path.CStr(), &fs) != 0)
        return LastError(path);
    constexpr long kMsdosMagic = 0x4d44;
    constexpr long kExfatMagic = 0x2011BAB0;
    // FAT keeps modification times in steps of two seconds, so a time set there may read back
    // changed. A file system that is neither of these two counts as fine.
    return fs.f_type != kMsdosMagic && fs.f_type != kExfatMagic;
}

TResult<TEntryKind> KindAt(const THostPath& path)
{
    struct stat st {};
    if (::lstat(path.CStr(), &st) != 0) {
        // ENOTDIR means that a leading part is not a folder: "a.txt/b" is Missing when a.txt is a
        // regular file.
        if (errno == ENOENT || errno == ENOTDIR)
            return TEntryKind::Missing;
        return LastError(path);
    }
    if (!S_ISLNK(st.st_mode))
        return EntryKindOf(st);
    // The second look follows the link and overwrites st, so the kind returned is that of the
    // target.
    if (::stat(path.CStr(), &st) != 0) {
        // ELOOP covers links that lead round in a circle: the link exists, but nothing can be
        // reached through it.
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
            return TEntryKind::DanglingLink;
        return LastError(path);
    }
    return EntryKindOf(st);
}

TStatus MayRead(const THostPath& path)
{
    if (::access(path.CStr(), R_OK) != 0)
        return LastError(path);
    return {};
}

TResult<std::uint64_t> ReadableFileSize(const THostPath& path)
{
    // The file is really opened, so a size is returned only for a regular file that this process
    // can read; the descriptor closes on return.
    const auto file = OpenRegularFile(path);
    if (!file)
        return file.Error();
    return static_cast<std::uint64_t>(file->st.st_size);
}

TStatus MayReplace(const THostPath& path, const TFileStatus& status)
{
    if (status.kind == TFileKind::Folder)
        return TError {EISDIR, path};
    if (status.kind != TFileKind::File)
        return TError {EINVAL, path};
    // The system grants root write access whatever the permission bits say, so the status is asked
    // instead, and a file that nobody may write is refused to root too.
    if (IsRoot())
        return status.NobodyMayWrite() ? TStatus(TError {EACCES, path}) : TStatus();
    // AT_EACCESS tests the effective user and group, which are the ones that count when a file is
    // opened.
    if (::faccessat(AT_FDCWD, path.CStr(), W_OK, AT_EACCESS) != 0)
        return LastError(path);
    return {};
}

TStatus MayCreateIn(const THostPath& folder)
{
    const auto status = StatusOf(folder);
    if (!status)
        return status.Error();
    if (auto may = MayWriteInto(folder, *status); !may)
        return may;
    // Adding an entry to a folder needs search permission as well as write permission.
    if (!IsRoot() && ::faccessat(AT_FDCWD, folder.CStr(), W_OK | X_OK, AT_EACCESS) != 0)
        return LastError(folder);
    // Root is refused nothing by the permission test, not even on a file
    // system mounted read-only.
    struct statvfs fs {};
    // A failing statvfs is not taken as a refusal; only a clear read-only flag is.
    if (::statvfs(folder.CStr(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0)
        return TError {EROFS, folder};
    return {};
}

TResult<THostPath> NearestFolder(const THostPath& path)
{
    THostPath at = path;
    // Climbs until something exists: for /a/b/c where only /a is there, c and b fail with ENOENT
    // and /a is returned.
    for (;;) {
        struct stat st {};
        if (::stat(at.CStr(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                return at;
            return TError {ENOTDIR, at};
        }
        if (errno != ENOENT && errno != ENOTDIR)
            return LastError(at);
        // Without this look a dangling link would pass for a missing name, and the folder above it
        // would be returned.
        if (::lstat(at.CStr(), &st) == 0)
            return TError {ENOTDIR, at};   // a link that leads nowhere
        THostPath parent = at.Folder();
        // The root is its own parent, and "." means a relative path has run out; going on would
        // loop or leave the path asked about.
        if (parent == at || parent.Text() == ".")
            return TError {ENOENT, path};
        at = std::move(parent);
    }
}

TResult<TSpace> SpaceAt(const THostPath& folder)
{
    struct stat st {};
    struct statvfs fs {};
    if (::stat(folder.CStr(), &st) != 0 || ::statvfs(folder.CStr(), &fs) != 0)
        return LastError(folder);
    // f_bavail counts in f_frsize units, so 1000 free blocks of 4096 make 4096000 bytes; f_bsize
    // stands in when the unit is reported as zero.
    const std::uint64_t unit = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    return TSpace {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(fs.f_bavail) * unit,
                   unit, (fs.f_flag & ST_RDONLY) != 0};
}

} // namespace hostfile
