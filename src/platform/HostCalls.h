#pragma once
// Every system call by which the program changes a file goes through here:
// settings writes, text saves, copies, folders made, deletes and the trash.
// One door makes one place to ask "what can fail while files change?", and
// lets a test fail any one of these calls to show that nothing is lost then.
// The advisory lock that keeps two migrations out of one folder comes
// through here too: it changes no file, but a run must hold when it fails.
//
// Each function behaves as the system call of the same name: -1 (or a
// negative count) with errno set on failure.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>

#include "platform/Scoped.h"

namespace hostfile::sys {

// The kinds of call, as a fault can be aimed at them.
enum class TCall {
    Create,     // open with O_CREAT or O_TMPFILE
    Write,
    Copy,       // copy_file_range
    Rename,
    Link,
    Truncate,
    Mkdir,
    Unlink,     // unlink and rmdir
    Chmod,      // chmod and chown
    Times,
    Sync,       // fsync and syncfs
    Lock,       // flock
};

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

namespace hostfile_testing {

// Asked before each call: the error number to fail it with, or 0 to let it
// run. path is the call's path where it has one, otherwise empty.
using TFaultHook = std::function<int(hostfile::sys::TCall call, const char* path)>;

// Installs a hook for its lifetime and puts back the one before.
class TScopedFaults {
public:
    explicit TScopedFaults(TFaultHook hook);

private:
    TScopedOverride<TFaultHook> override_;
};

// Makes fsync and syncfs report success without flushing anything, for
// its lifetime: for measuring what the flushes cost, and for tests that
// run a migration thousands of times. A fault aimed at them still fails
// them.
class TScopedNoFlush {
public:
    TScopedNoFlush();

private:
    TScopedOverride<bool> override_;
};

} // namespace hostfile_testing
