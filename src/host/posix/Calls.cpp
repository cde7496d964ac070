/*
 * Wraps the system calls that change or lock files, so that a test can make one fail without the
 * kernel being asked. A wrapper consults Faulted, which sets errno and so lets it return -1 just
 * as a real failure would; otherwise the arguments go on to the system call. Flushes can also be
 * switched off as a whole, and LinkFd remembers between calls which way of naming a file works.
 */
#include "host/posix/Calls.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// True when a test made this call fail; errno is then set.
bool Faulted(hostfile::sys::TCall call, const char* path = nullptr)
{
    // InjectedFault gives 0 for no fault, else the errno value to report; calls on a bare
    // descriptor pass a null path.
    const int error = hostfile::sys::InjectedFault(call, path);
    if (error == 0)
        return false;
    errno = error;
    return true;
}

} // namespace

namespace hostfile::sys {

int Open(const char* path, int flags, mode_t mode)
{
    return OpenAt(AT_FDCWD, path, flags, mode);
}

int OpenAt(int folderFd, const char* path, int flags, mode_t mode)
{
    // O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared; testing for any
    // common bit would take a plain folder open for a creation.
    const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    if (creates && Faulted(TCall::Create, path))
        return -1;
    return ::openat(folderFd, path, flags, mode);
}

ssize_t Write(int fd, const void* buffer, std::size_t length)
{
    if (Faulted(TCall::Write))
        return -1;
    return ::write(fd, buffer, length);
}

ssize_t PWrite(int fd, const void* buffer, std::size_t length, off_t offset)
{
    if (Faulted(TCall::Write))
        return -1;
    return ::pwrite(fd, buffer, length, offset);
}

ssize_t CopyFileRange(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t length)
{
    if (Faulted(TCall::Copy))
        return -1;
    return ::copy_file_range(in, inOffset, out, outOffset, length, 0);
}

int Rename(const char* from, const char* to)
{
    if (Faulted(TCall::Rename, to))
        return -1;
    return ::rename(from, to);
}

int RenameNoReplace(const char* from, const char* to)
{
    if (Faulted(TCall::Rename, to))
        return -1;
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int LinkFd(int fd, const char* to)
{
    if (Faulted(TCall::Link, to))
        return -1;
    // Naming a descriptor directly takes a right that not every process
    // has; through /proc any process may, at the cost of a longer lookup.
    static bool direct = true;
    if (direct) {
        if (::linkat(fd, "", AT_FDCWD, to, AT_EMPTY_PATH) == 0)
            return 0;
        // ENOENT can mean a missing right or a missing folder, so the second way is tried before
        // deciding.
        if (errno != ENOENT && errno != EPERM)
            return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // The /proc entry is a symbolic link; without AT_SYMLINK_FOLLOW the new name would be for that
    // link, not for the file.
    const int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to, AT_SYMLINK_FOLLOW);
    if (linked == 0)
        direct = false;   // the right is missing, not the folder
    return linked;
}

int FTruncate(int fd, off_t length)
{
    if (Faulted(TCall::Truncate))
        return -1;
    return ::ftruncate(fd, length);
}

int Mkdir(const char* path, mode_t mode)
{
    if (Faulted(TCall::Mkdir, path))
        return -1;
    return ::mkdir(path, mode);
}

int Unlink(const char* path)
{
    if (Faulted(TCall::Unlink, path))
        return -1;
    return ::unlink(path);
}

int Rmdir(const char* path)
{
    if (Faulted(TCall::Unlink, path))
        return -1;
    return ::rmdir(path);
}

int FChmod(int fd, mode_t mode)
{
    if (Faulted(TCall::Chmod))
        return -1;
    return ::fchmod(fd, mode);
}

int FChown(int fd, uid_t owner, gid_t group)
{
    if (Faulted(TCall::Chmod))
        return -1;
    return ::fchown(fd, owner, group);
}

int FUtimens(int fd, const struct timespec times[2])
{
    if (Faulted(TCall::Times))
        return -1;
    return ::futimens(fd, times);
}

int FSync(int fd)
{
    if (Faulted(TCall::Sync))
        return -1;
    // The fault check comes first, so a test can see a flush fail even while flushes are off.
    return FlushesEnabled() ? ::fsync(fd) : 0;
}

int SyncFs(int fd)
{
    if (Faulted(TCall::Sync))
        return -1;
    return FlushesEnabled() ? ::syncfs(fd) : 0;
}

int Flock(int fd, int operation)
{
    if (Faulted(TCall::Lock))
        return -1;
    return ::flock(fd, operation);
}

} // namespace hostfile::sys
