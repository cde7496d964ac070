/*
 * Turns host paths into the form the wide Windows calls take, opens files through them, and gives
 * back statuses and errno values instead of Windows structures. A file to be read passes a check
 * for links, is opened by its converted path, and is then described from the open handle, so that
 * the status belongs to the very file whose bytes follow. Failures go through the thread's last
 * Windows error, which must be fetched before another system call can change it.
 */
#include "host/win32/Win32.h"

#include <windows.h>

#include <cerrno>
#include <utility>

namespace hostfile::win32 {

std::optional<std::wstring> WideFrom(unsigned codePage, std::string_view bytes)
{
    // The system call fails on a length of zero, so an empty text is answered here, and zero below
    // can only mean a failed conversion.
    if (bytes.empty())
        return std::wstring();
    const int size = static_cast<int>(bytes.size());
    // Without a buffer the call only measures. The flag makes a malformed byte fail the call
    // instead of being replaced or dropped, and the explicit size lets a zero byte inside the text
    // convert like any other character.
    const int length = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length);
    return wide;
}

std::optional<std::wstring> Wide(std::string_view utf8)
{
    return WideFrom(CP_UTF8, utf8);
}

std::optional<std::string> Utf8(std::wstring_view wide)
{
    if (wide.empty())
        return std::string();
    const int size = static_cast<int>(wide.size());
    // Measured first, as in WideFrom; here the flag refuses half a surrogate pair, which has no
    // UTF-8 form.
    const int length =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::nullopt;
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring SystemPath(const THostPath& path)
{
    auto wide = Wide(path.Text());
    if (!wide)
        return std::wstring();
    for (wchar_t& c : *wide)
        if (c == L'/')
            c = L'\\';
    // Paths near the old limit go whole through the "\\?\" form, which
    // takes no "." or ".." and no relative path: the full path first.
    constexpr std::size_t kClassicLimit = 240;
    // The length is that of the path as given, so a short relative path stays relative: 239
    // characters return here, 240 go on. A path that has the prefix already must not get a second
    // one.
    if (wide->size() < kClassicLimit || wide->rfind(L"\\\\?\\", 0) == 0)
        return std::move(*wide);
    // Without a buffer the result counts the closing null; the second call returns the length
    // without it, and the resize drops the rest.
    const DWORD needed = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return std::move(*wide);
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
    full.resize(length);
    // A network path needs its own prefix in place of its two backslashes: "\\server\share\a"
    // becomes "\\?\UNC\server\share\a".
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

THostPath FromSystemPath(std::wstring_view path)
{
    // Tested before the shorter prefix, which such a path also begins with. Eight characters go
    // and two backslashes return, so "\\?\UNC\server\share" becomes "\\server\share".
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return THostPath("\\\\" + Utf8(path.substr(8)).value_or(std::string()));
    if (path.rfind(L"\\\\?\\", 0) == 0)
        path.remove_prefix(4);
    return THostPath(Utf8(path).value_or(std::string()));
}

int ErrnoOf(unsigned long windowsError)
{
    switch (windowsError) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_NO_MORE_FILES:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANNOT_MAKE:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
        return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_QUOTA:
        return kQuotaExceeded;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return ENOTSUP;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    // An unlisted code becomes a general failure, so it can't pass for success or for a missing
    // file.
    default:
        return EIO;
    }
}

TError LastError(const THostPath& path)
{
    return {ErrnoOf(::GetLastError()), path};
}

// Takes ownership. CreateFileW reports failure as INVALID_HANDLE_VALUE, not null; folding the two
// together leaves Valid and Reset a single test.
THandle::THandle(void* handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}

THandle::~THandle()
{
    Reset();
}

THandle& THandle::operator=(THandle&& other) noexcept
{
    // Without this test, moving a handle onto itself would close it and leave it empty.
    if (this != &other) {
        Reset();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void THandle::Reset()
{
    if (handle_)
        ::CloseHandle(handle_);
    handle_ = nullptr;
}

TResult<THandle> OpenPath(const THostPath& path, TOpen how)
{
    const std::wstring system = SystemPath(path);
    // Empty when the path is empty or is not UTF-8.
    if (system.empty())
        return TError {ENOENT, path};
    // Asking for attributes alone can succeed on a file whose bytes this process may not read.
    const DWORD access = how == TOpen::Look ? FILE_READ_ATTRIBUTES
                         : how == TOpen::Read ? GENERIC_READ
                                              : GENERIC_READ | GENERIC_WRITE;
    // Full sharing lets other programs read, write, rename or delete the file meanwhile. Backup
    // semantics are needed to open a folder. The reparse flag covers only the last part of the
    // path, so links further up are a matter for RefuseLinksInProfile.
    THandle handle(::CreateFileW(system.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                 nullptr));
    if (!handle.Valid())
        return LastError(path);
    return handle;
}

TResult<TFileStatus> StatusOfHandle(void* handle, const THostPath& path)
{
    BY_HANDLE_FILE_INFORMATION info {};
    // Needed for ChangeTime, which the other structure lacks.
    FILE_BASIC_INFO basic {};
    if (!::GetFileInformationByHandle(handle, &info)
        || !::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        return LastError(path);
    TFileStatus status;
    const DWORD attributes = info.dwFileAttributes;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Comes before the folder test because a junction carries the directory attribute too. It is
    // then a Link, though its size and mode below are still set as for a folder.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        status.kind = TFileKind::Link;
    else if (folder)
        status.kind = TFileKind::Folder;
    else if (::GetFileType(handle) == FILE_TYPE_DISK)
        status.kind = TFileKind::File;
    else
        status.kind = TFileKind::Other;
    status.identity.volume = info.dwVolumeSerialNumber;
    // The high half counts units of 2^32: high 1 and low 5 give 4294967301.
    status.identity.index = (std::uint64_t {info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    status.identity.size =
        folder ? 0 : (std::uint64_t {info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    status.identity.modifiedNs = NsFromFileTime(static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart));
    status.identity.changedNs = NsFromFileTime(static_cast<std::uint64_t>(basic.ChangeTime.QuadPart));
    // The read-only attribute is what the permission bits amount to here.
    // On a folder Windows takes it for a mark of the shell, not a refusal.
    const bool readOnly = !folder && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    status.mode = folder ? 0777 : readOnly ? 0444 : 0666;
    return status;
}

TResult<TReadableFile> OpenFileToRead(const THostPath& path)
{
    // Must come before the open, which would follow a link in a parent folder.
    if (auto refused = RefuseLinksInProfile(path); !refused)
        return refused.Error();
    auto handle = OpenPath(path, TOpen::Read);
    if (!handle)
        return handle.Error();
    auto status = StatusOfHandle(handle->Get(), path);
    if (!status)
        return status.Error();
    if (status->kind != TFileKind::File)
        return TError {status->kind == TFileKind::Folder ? EISDIR : status->kind == TFileKind::Link ? ELOOP : EINVAL,
                       path};
    return TReadableFile {std::move(*handle), *status};
}

namespace {

// 100-nanosecond ticks from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochTicks = 116444736000000000LL;

} // namespace

std::int64_t NsFromFileTime(std::uint64_t ticks)
{
    // The epoch is subtracted first because a present-day count, about 1.3e17 ticks, times 100
    // would not fit in 64 signed bits.
    return (static_cast<std::int64_t>(ticks) - kEpochTicks) * 100;
}

std::uint64_t FileTimeFromNs(std::int64_t ns)
{
    // Rounded down to the tick, also before the epoch.
    std::int64_t ticks = ns / 100;
    // Division rounds towards zero, so a negative remainder needs one tick less: -150 ns gives -1,
    // then -2, while -200 ns stays at -2.
    if (ns % 100 < 0)
        --ticks;
    return static_cast<std::uint64_t>(ticks + kEpochTicks);
}

bool IsElevated()
{
    // Worked out on the first call and kept, since a process does not change its elevation while
    // it runs. A failed query counts as not elevated.
    static const bool elevated = [] {
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
            return false;
        TOKEN_ELEVATION elevation {};
        DWORD size = 0;
        const bool ok = ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
        ::CloseHandle(token);
        return ok && elevation.TokenIsElevated != 0;
    }();
    return elevated;
}

} // namespace hostfile::win32
