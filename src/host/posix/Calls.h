#pragma once
// The POSIX calls that change files, each failed first when a test aims a
// fault at it (host/HostCalls.h). Each behaves as the system call of the
// same name: -1 (or a negative count) with errno set on failure.

#include "host/HostCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace hostfile::sys {

int Open(const char* path, int flags, mode_t mode = 0);
int OpenAt(int folderFd, const char* path, int flags, mode_t mode = 0);
ssize_t Write(int fd, const void* buffer, std::size_t length);
ssize_t PWrite(int fd, const void* buffer, std::size_t length, off_t offset);
ssize_t CopyFileRange(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t length);
int Rename(const char* from, const char* to);
int RenameNoReplace(const char* from, const char* to);   // fails with EEXIST when to exists
int LinkFd(int fd, const char* to);                       // gives an unnamed file (O_TMPFILE) a name
int FTruncate(int fd, off_t length);
int Mkdir(const char* path, mode_t mode);
int Unlink(const char* path);
int Rmdir(const char* path);
int FChmod(int fd, mode_t mode);
int FChown(int fd, uid_t owner, gid_t group);
int FUtimens(int fd, const struct timespec times[2]);
int FSync(int fd);
int SyncFs(int fd);
int Flock(int fd, int operation);

} // namespace hostfile::sys
