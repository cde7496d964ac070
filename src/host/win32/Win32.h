#pragma once
// What the Win32 implementation of the host layer shares among its files:
// UTF-8 host paths as the wide paths the system takes, Windows errors as
// <cerrno> values, handles that close themselves, and file times. Kept free
// of <windows.h>: handles are void*, error codes unsigned long.

#include "host/HostPath.h"
#include "host/HostResult.h"
#include "host/HostStatus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hostfile::win32 {

// UTF-8 and UTF-16, strictly: nothing when a text does not convert.
std::optional<std::wstring> Wide(std::string_view utf8);
std::optional<std::string> Utf8(std::wstring_view wide);
// The same for a text in any code page (CP_UTF8, 932...).
std::optional<std::wstring> WideFrom(unsigned codePage, std::string_view bytes);

// The path as the wide functions take it: "/" as "\", and beyond the
// classic 260-character limit made absolute and given the "\\?\" prefix,
// under which the system takes it as it stands. Empty when the text is not
// UTF-8 (no file has such a name).
std::wstring SystemPath(const THostPath& path);
// A path as the system gives it back, without a "\\?\" prefix.
THostPath FromSystemPath(std::wstring_view path);

// The nearest <cerrno> value of a Windows error code.
int ErrnoOf(unsigned long windowsError);
// The thread's last Windows error, for path.
TError LastError(const THostPath& path);

// A handle that closes itself.
class THandle {
public:
    THandle() = default;
    explicit THandle(void* handle);
    ~THandle();
    THandle(THandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    THandle& operator=(THandle&& other) noexcept;
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    void* Get() const { return handle_; }
    bool Valid() const { return handle_ != nullptr; }
    void Reset();

private:
    void* handle_ = nullptr;
};

// How a look opens a path.
enum class TOpen {
    Look,       // attributes only
    Read,       // its bytes
    Write,      // its bytes, for writing (a flush, a write test)
};
// Opens what path names, never following a reparse point (a symbolic link,
// a junction, a mount point): an administrator working in another user's
// profile must not be led out of it by a link that user made. Folders open
// too.
TResult<THandle> OpenPath(const THostPath& path, TOpen how);

// The status of an open file or folder. A reparse point is a Link.
TResult<TFileStatus> StatusOfHandle(void* handle, const THostPath& path);

// A file opened to read its bytes, and its status as opened. Refused: a
// path through a reparse point inside a profile, and anything but a file
// (EISDIR for a folder, ELOOP for a reparse point, EINVAL otherwise).
struct TReadableFile {
    THandle handle;
    TFileStatus status;
};
TResult<TReadableFile> OpenFileToRead(const THostPath& path);

// Nanoseconds since the Unix epoch from 100-nanosecond ticks since 1601
// (a FILETIME), and back.
std::int64_t NsFromFileTime(std::uint64_t ticks);
std::uint64_t FileTimeFromNs(std::int64_t ns);

// Refuses (ELOOP) a path that runs through a reparse point inside a
// user's profile: the profile folder itself, any folder below it, or what
// path names. Paths outside the profiles are left to the system.
TStatus RefuseLinksInProfile(const THostPath& path);

// Whether this process may add files and folders to folder, by its access
// list.
TStatus MayAddTo(const THostPath& folder);

// The folder that holds the users' profiles (C:\Users), as a wide path.
const std::wstring& ProfilesFolder();

// Whether this process runs elevated, as an administrator.
bool IsElevated();

} // namespace hostfile::win32
