/*
 * Carries out the Win32 calls that change files and turns their outcome into a status. Each
 * function first asks whether a fault is aimed at its kind of call, and if so returns that error
 * before touching the disk. Otherwise a failure is read through LastError, mostly by way of Done,
 * and named after the path given.
 */
#include "host/win32/Calls.h"

#include <windows.h>

#include <algorithm>

namespace hostfile::win32::calls {

namespace {

using sys::TCall;

// The fault aimed at this call, as an error for path.
std::optional<TError> Fault(TCall call, const THostPath& path)
{
    if (const int code = sys::InjectedFault(call, path.CStr()); code != 0)
        return TError {code, path};
    return std::nullopt;
}

// Called in the same expression as the system call: the temporary path strings live until that
// expression ends, so freeing them cannot disturb the error before it is read.
TStatus Done(bool ok, const THostPath& path)
{
    if (!ok)
        return LastError(path);
    return {};
}

} // namespace

TResult<THandle> CreateNew(const THostPath& path)
{
    if (auto fault = Fault(TCall::Create, path))
        return *fault;
    const std::wstring system = SystemPath(path);
    // An empty system path can name no file, so it is answered as not found without asking
    // Windows.
    if (system.empty())
        return TError {ENOENT, path};
    // No security attributes: the file takes the access list its folder
    // passes on, so a file made in a user's profile is that user's to use.
    THandle file(::CreateFileW(system.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return LastError(path);
    return file;
}

TStatus WriteAll(void* file, std::string_view bytes, const THostPath& path)
{
    while (!bytes.empty()) {
        // Asked for each piece, so a fault can also strike after earlier pieces have been written.
        if (auto fault = Fault(TCall::Write, path))
            return *fault;
        // WriteFile takes a 32-bit count, so 3 GiB go out as three pieces of 1 GiB.
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), piece, &written, nullptr))
            return LastError(path);
        // A success that wrote nothing would otherwise keep the loop going for ever.
        if (written == 0)
            return TError {EIO, path};
        bytes.remove_prefix(written);
    }
    return {};
}

TStatus Move(const THostPath& from, const THostPath& to, bool replace)
{
    if (auto fault = Fault(TCall::Rename, to))
        return *fault;
    // Write-through holds the return until the move is on the disk. Copying is not allowed by
    // these flags, so a file cannot be moved to another volume this way.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return Done(::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), flags), to);
}

TStatus Replace(const THostPath& replaced, const THostPath& replacement)
{
    if (auto fault = Fault(TCall::Rename, replaced))
        return *fault;
    // No backup name is given, so the old contents are not kept. Attributes or access lists that
    // cannot be merged do not stop the replacement.
    return Done(::ReplaceFileW(SystemPath(replaced).c_str(), SystemPath(replacement).c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr),
                replaced);
}

TStatus MakeFolder(const THostPath& path)
{
    if (auto fault = Fault(TCall::Mkdir, path))
        return *fault;
    return Done(::CreateDirectoryW(SystemPath(path).c_str(), nullptr), path);
}

TStatus DeleteOne(const THostPath& path)
{
    if (auto fault = Fault(TCall::Unlink, path))
        return *fault;
    return Done(::DeleteFileW(SystemPath(path).c_str()), path);
}

TStatus RemoveFolder(const THostPath& path)
{
    if (auto fault = Fault(TCall::Unlink, path))
        return *fault;
    // Windows removes only an empty folder; one with entries is an error.
    return Done(::RemoveDirectoryW(SystemPath(path).c_str()), path);
}

TStatus SetReadOnly(const THostPath& path, bool readOnly)
{
    if (auto fault = Fault(TCall::Chmod, path))
        return *fault;
    const std::wstring system = SystemPath(path);
    const DWORD attributes = ::GetFileAttributesW(system.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastError(path);
    // Only the read-only bit changes; others, such as hidden, stay as they were.
    DWORD wanted = readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~DWORD {FILE_ATTRIBUTE_READONLY};
    // A file whose only attribute was read-only comes to zero here, and Windows expresses "no
    // attributes" as FILE_ATTRIBUTE_NORMAL.
    if (wanted == 0)
        wanted = FILE_ATTRIBUTE_NORMAL;
    if (wanted == attributes)
        return {};
    return Done(::SetFileAttributesW(system.c_str(), wanted), path);
}

TStatus SetModified(void* file, std::int64_t modifiedNs, const THostPath& path)
{
    if (auto fault = Fault(TCall::Times, path))
        return *fault;
    const std::uint64_t ticks = FileTimeFromNs(modifiedNs);
    // FILETIME holds the 64-bit count as two halves, the low one first. The null arguments below
    // leave the creation and access times alone.
    FILETIME time {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    return Done(::SetFileTime(file, nullptr, nullptr, &time), path);
}

TStatus FlushFile(void* file, const THostPath& path)
{
    if (auto fault = Fault(TCall::Sync, path))
        return *fault;
    // The fault comes before this switch, so a failing flush can be tested even where flushing is
    // off.
    if (!sys::FlushesEnabled())
        return {};
    return Done(::FlushFileBuffers(file), path);
}

} // namespace hostfile::win32::calls
