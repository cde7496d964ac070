#include "host/posix/Posix.h"

#include "host/posix/Calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <random>

namespace hostfile {

namespace {

// Whether an unnamed file can be given a name through /proc/self/fd.
bool CanLinkUnnamedFiles()
{
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

std::string RandomSuffix()
{
    static std::mt19937_64 engine {std::random_device {}() ^ (static_cast<std::uint64_t>(::getpid()) << 32)};
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(6, '\0');
    for (char& c : s)
        c = kChars[engine() % (sizeof(kChars) - 1)];
    return s;
}

// ".<name>.pelmor-tmp-XXXXXX" beside the target: hidden, and longer than
// the target's own name, so it never takes a name that a file of ours has.
THostPath TempNameFor(const THostPath& target)
{
    static const std::string kTag = ".pelmor-tmp-";
    const std::string name = CutName(target.Name(), 255 - 1 - kTag.size() - 6);
    return target.Folder().Join("." + name + kTag + RandomSuffix());
}

} // namespace

TFd& TFd::operator=(TFd&& other) noexcept
{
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
    fd_ = -1;
    return rc;
}

struct timespec TimespecFrom(std::int64_t nanoseconds)
{
    std::int64_t seconds = nanoseconds / 1'000'000'000;
    std::int64_t rest = nanoseconds % 1'000'000'000;
    if (rest < 0) {
        rest += 1'000'000'000;
        --seconds;
    }
    return {static_cast<time_t>(seconds), static_cast<long>(rest)};
}

TResult<TOpenFile> OpenRegularFile(const THostPath& path)
{
    TOpenFile file {TFd(::open(path.CStr(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))};
    if (!file.fd.Valid())
        return LastError(path);
    if (::fstat(file.fd.Get(), &file.st) != 0)
        return LastError(path);
    if (!S_ISREG(file.st.st_mode))
        return TError {S_ISDIR(file.st.st_mode) ? EISDIR : EINVAL, path};
    return file;
}

bool IsRoot()
{
    return ::geteuid() == 0;
}

TStatus WriteAll(int fd, std::string_view bytes, const THostPath& path)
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

// ---------------------------------------------------------------------------

TResult<TTempFile> TTempFile::Beside(const THostPath& target, bool unnamedIfPossible)
{
    const THostPath folder = target.Folder();
    if (unnamedIfPossible && CanLinkUnnamedFiles()) {
        const int fd = sys::Open(folder.CStr(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0)
            return TTempFile(fd, THostPath());
        // Not every file system (or kernel) has unnamed files.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return LastError(folder);
    }
    // Made with 0666 so that the umask decides, as for any new file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        THostPath path = TempNameFor(target);
        const int fd = sys::Open(path.CStr(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0)
            return TTempFile(fd, std::move(path));
        if (errno != EEXIST)
            return LastError(folder);
    }
    return TError {EEXIST, folder};
}

TTempFile::TTempFile(TTempFile&& other) noexcept : fd_(std::move(other.fd_)), path_(std::move(other.path_))
{
    other.path_ = THostPath();
}

TTempFile::~TTempFile()
{
    fd_.Close();
    if (!path_.Empty())
        sys::Unlink(path_.CStr());
}

TStatus TTempFile::Write(std::string_view bytes)
{
    return WriteAll(fd_.Get(), bytes, path_);
}

TStatus TTempFile::PutInPlace(const THostPath& target, bool replace, struct stat* placed)
{
    if (placed && ::fstat(fd_.Get(), placed) != 0)
        return LastError(target);
    if (path_.Empty()) {
        // Still open: an unnamed file is named through its descriptor, and
        // never replaces anything.
        if (sys::LinkFd(fd_.Get(), target.CStr()) != 0)
            return LastError(target);
        // Some file systems report a failed write only at the close; the
        // name given a moment ago goes again then.
        if (fd_.Close() != 0) {
            const TError error = LastError(target);
            sys::Unlink(target.CStr());
            return error;
        }
    } else {
        // A named file is closed before it replaces anything, for the same
        // reason.
        if (fd_.Close() != 0)
            return LastError(path_);
        if (replace) {
            if (sys::Rename(path_.CStr(), target.CStr()) != 0)
                return LastError(target);
        } else if (sys::RenameNoReplace(path_.CStr(), target.CStr()) != 0) {
            if (errno != EINVAL && errno != ENOSYS)
                return LastError(target);
            // A file system without the no-replace rename: look, then rename.
            struct stat existing {};
            if (::lstat(target.CStr(), &existing) == 0)
                return TError {EEXIST, target};
            if (sys::Rename(path_.CStr(), target.CStr()) != 0)
                return LastError(target);
        }
        path_ = THostPath();
    }
    return {};
}

} // namespace hostfile
