/*
 * Answers questions about paths and volumes without changing what is on disk. Many answers come
 * from an open handle: OpenPath opens the path, StatusOfHandle reads its status, and a failure
 * comes back as an errno code with a path. MayReplace and MayCreateIn build on these looks and
 * return an empty status for yes. They share RefuseLinksInProfile with the code that writes, and
 * that guard rests on ProfilesFolder, which is found once per process. An answer holds only for
 * the moment it was taken, so the act that follows can still fail.
 */
#include "host/HostStatus.h"

#include "host/win32/Win32.h"

#include <windows.h>
#include <shlobj.h>

#include <cwctype>

namespace hostfile {

using win32::LastError;
using win32::OpenPath;
using win32::SystemPath;
using win32::TOpen;

namespace {

TEntryKind EntryKindOf(const TFileStatus& status)
{
    switch (status.kind) {
    case TFileKind::File:
        return TEntryKind::File;
    case TFileKind::Folder:
        return TEntryKind::Folder;
    default:
        return TEntryKind::Other;
    }
}

// ENOTDIR counts too: where a parent is not a folder, nothing can exist below it. NearestFolder
// relies on this to climb on until it meets that parent.
bool IsMissing(int code)
{
    return code == ENOENT || code == ENOTDIR;
}

// The attributes of what path names, without following it.
std::optional<DWORD> AttributesOf(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return attributes;
}

} // namespace

// Windows has no link that a look follows on the program's behalf: what a
// path names is looked at itself, and a reparse point is a Link, which every
// caller refuses. So both looks are the same.
TResult<TFileStatus> StatusOf(const THostPath& path)
{
    return LinkStatusOf(path);
}

TResult<TFileStatus> LinkStatusOf(const THostPath& path)
{
    auto handle = OpenPath(path, TOpen::Look);
    if (!handle)
        return handle.Error();
    // Read from the handle, not from the name again, so the whole status describes one file even
    // if the name is moved meanwhile.
    return win32::StatusOfHandle(handle->Get(), path);
}

TResult<std::vector<std::string>> ListFolder(const THostPath& folder)
{
    const std::wstring pattern = SystemPath(folder.Join("*"));
    WIN32_FIND_DATAW data {};
    HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        if (::GetLastError() == ERROR_FILE_NOT_FOUND)
            return std::vector<std::string>();   // an empty folder (a drive's root has no "." to find)
        return LastError(folder);
    }
    std::vector<std::string> names;
    do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        // A name that Utf8 cannot convert is left out without an error.
        if (auto utf8 = win32::Utf8(name))
            names.push_back(std::move(*utf8));
    } while (::FindNextFileW(find, &data));
    // Taken before FindClose, which may change the last error. An end other than
    // ERROR_NO_MORE_FILES drops the names gathered, so a partial listing never passes for a whole
    // one.
    const DWORD error = ::GetLastError();
    ::FindClose(find);
    if (error != ERROR_NO_MORE_FILES)
        return TError {win32::ErrnoOf(error), folder};
    return names;
}

TResult<THostPath> RealPath(const THostPath& path)
{
    const std::wstring system = SystemPath(path);
    // Opened without FILE_FLAG_OPEN_REPARSE_POINT, so links are followed here, and with
    // FILE_FLAG_BACKUP_SEMANTICS, without which a folder cannot be opened.
    win32::THandle handle(::CreateFileW(system.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.Valid())
        return LastError(path);
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle.Get(), buffer.data(),
                                                         static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
        if (length == 0)
            return LastError(path);
        // On success length leaves out the closing zero and is below the buffer's size; when the
        // buffer is too small it is the size needed, zero included. A path of 300 characters first
        // gives 301, the buffer grows to 302, and the second call gives 300. The loop also covers
        // a path that grows between calls.
        if (length < buffer.size()) {
            buffer.resize(length);
            return win32::FromSystemPath(buffer);
        }
        buffer.resize(length + 1);
    }
}

TResult<THostPath> CurrentFolder()
{
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring buffer(needed, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, buffer.data());
    // The size asked for counts the closing zero and the length written does not: "C:\a" gives 5,
    // then 4. A length that reaches needed means the current folder became longer between the
    // calls.
    if (length == 0 || length >= needed)
        return LastError(THostPath());
    buffer.resize(length);
    return win32::FromSystemPath(buffer);
}

std::int64_t FileClockNowNs()
{
    FILETIME now {};
    ::GetSystemTimePreciseAsFileTime(&now);
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    return win32::NsFromFileTime((std::uint64_t {now.dwHighDateTime} << 32) | now.dwLowDateTime);
}

namespace {

// The root of the volume that holds path ("C:\", a mount folder, "\\server\share\").
TResult<std::wstring> VolumeOf(const THostPath& path)
{
    const std::wstring system = SystemPath(path);
    // Two characters more than the path, for a backslash the system may add and the closing zero:
    // "C:" becomes "C:\".
    std::wstring root(system.size() + 2, L'\0');
    if (!::GetVolumePathNameW(system.c_str(), root.data(), static_cast<DWORD>(root.size())))
        return LastError(path);
    root.resize(std::char_traits<wchar_t>::length(root.c_str()));
    return root;
}

} // namespace

// Asked of the open file rather than of its volume's root: the settings
// files ask this after each write, and finding the root by its name costs
// round trips to the mount manager (under Wine, a dozen to the server).
TResult<bool> KeepsFineTimes(const THostPath& path)
{
    auto handle = OpenPath(path, TOpen::Look);
    if (!handle)
        return handle.Error();
    wchar_t system[MAX_PATH + 1] {};
    if (!::GetVolumeInformationByHandleW(handle->Get(), nullptr, 0, nullptr, nullptr, nullptr, system, MAX_PATH + 1))
        return LastError(path);
    const std::wstring_view name = system;
    // FAT, for one, keeps write times in steps of two seconds. A file system not named here counts
    // as fine, so another coarse one must be added by name.
    return name != L"FAT" && name != L"FAT32" && name != L"exFAT";
}

TResult<TEntryKind> KindAt(const THostPath& path)
{
    auto status = LinkStatusOf(path);
    if (!status) {
        // Absence is an answer here, not an error; other failures are passed on.
        if (IsMissing(status.Error().code))
            return TEntryKind::Missing;
        return status.Error();
    }
    if (status->kind != TFileKind::Link)
        return EntryKindOf(*status);
    // A reparse point: where it leads, if anywhere. The program never
    // follows it; the answer only tells a dead link from a live one.
    const std::wstring system = SystemPath(path);
    win32::THandle target(::CreateFileW(system.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // The system follows the link in this open, so its success is the whole test; the target's
    // kind is not asked.
    if (!target.Valid())
        return TEntryKind::DanglingLink;
    return TEntryKind::Other;
}

TStatus MayRead(const THostPath& path)
{
    // The open is itself the test, and nothing is read through it.
    auto handle = OpenPath(path, TOpen::Read);
    if (!handle)
        return handle.Error();
    return {};
}

TResult<std::uint64_t> ReadableFileSize(const THostPath& path)
{
    // Opened to read rather than to look, so a file whose size is given could also be opened for
    // reading at that moment.
    auto handle = OpenPath(path, TOpen::Read);
    if (!handle)
        return handle.Error();
    auto status = win32::StatusOfHandle(handle->Get(), path);
    if (!status)
        return status.Error();
    if (status->kind != TFileKind::File)
        return TError {status->kind == TFileKind::Folder ? EISDIR : EINVAL, path};
    return status->Size();
}

// The status must be a fresh one of the same path, as PrepareReplace passes it. The kind is judged
// first, so a folder gives EISDIR whatever its access list says.
TStatus MayReplace(const THostPath& path, const TFileStatus& status)
{
    if (status.kind == TFileKind::Folder)
        return TError {EISDIR, path};
    if (status.kind != TFileKind::File)
        return TError {EINVAL, path};
    if (status.NobodyMayWrite())
        return TError {EACCES, path};
    if (auto refused = win32::RefuseLinksInProfile(path); !refused)
        return refused;
    // The file's own access list must let this process write it.
    auto handle = OpenPath(path, TOpen::Write);
    if (!handle)
        return handle.Error();
    return {};
}

TStatus MayCreateIn(const THostPath& folder)
{
    const auto status = StatusOf(folder);
    if (!status)
        return status.Error();
    // The order of these checks decides which error a caller sees when several apply.
    if (auto may = MayWriteInto(folder, *status); !may)
        return may;
    if (auto refused = win32::RefuseLinksInProfile(folder); !refused)
        return refused;
    if (auto granted = win32::MayAddTo(folder); !granted)
        return granted;
    auto space = SpaceAt(folder);
    // Only a volume known to be read-only refuses; if SpaceAt fails, the earlier checks stand
    // alone.
    if (space && space->readOnly)
        return TError {EROFS, folder};
    return {};
}

// Climbs from path to the first folder that exists: with only C:\a there, C:\a\b\c gives C:\a.
TResult<THostPath> NearestFolder(const THostPath& path)
{
    THostPath at = path;
    for (;;) {
        auto status = LinkStatusOf(at);
        if (status) {
            if (status->kind == TFileKind::Folder)
                return at;
            // The error names the file or link that stands in the way, not the path asked about.
            return TError {ENOTDIR, at};
        }
        if (!IsMissing(status.Error().code))
            return status.Error();
        THostPath parent = at.Folder();
        // A root is its own Folder, which would loop forever, and a relative path runs out at ".".
        // Both end with ENOENT for the path first asked about.
        if (parent == at || parent.Text() == ".")
            return TError {ENOENT, path};
        at = std::move(parent);
    }
}

TResult<TSpace> SpaceAt(const THostPath& folder)
{
    auto status = StatusOf(folder);
    if (!status)
        return status.Error();
    auto root = VolumeOf(folder);
    if (!root)
        return root.Error();
    ULARGE_INTEGER available {};
    // Asked of the folder, and for the bytes available to this user, which a quota can make fewer
    // than the volume has free.
    if (!::GetDiskFreeSpaceExW(SystemPath(folder).c_str(), &available, nullptr, nullptr))
        return LastError(folder);
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    std::uint64_t unit = 4096;
    if (::GetDiskFreeSpaceW(root->c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)
        && sectorsPerCluster * bytesPerSector != 0)
        unit = std::uint64_t {sectorsPerCluster} * bytesPerSector;
    DWORD flags = 0;
    const bool known = ::GetVolumeInformationW(root->c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0);
    // A volume whose flags cannot be read is reported as not read-only.
    return TSpace {status->identity.volume, available.QuadPart, unit,
                   known && (flags & FILE_READ_ONLY_VOLUME) != 0};
}

namespace win32 {

// Asked of the folder's access list for this process's token, without
// opening the folder for writing: a migration asks this of a folder that
// its own lock holds.
TStatus MayAddTo(const THostPath& folder)
{
    const std::wstring system = SystemPath(folder);
    // AccessCheck needs the owner and group in the descriptor as well as the access list, and
    // fails without them.
    constexpr SECURITY_INFORMATION kWhat = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION
                                           | DACL_SECURITY_INFORMATION;
    // The first call has no buffer and is expected to fail; it only fills in size.
    DWORD size = 0;
    ::GetFileSecurityW(system.c_str(), kWhat, nullptr, 0, &size);
    if (size == 0)
        return LastError(folder);
    std::string descriptor(size, '\0');
    if (!::GetFileSecurityW(system.c_str(), kWhat, descriptor.data(), size, &size))
        return LastError(folder);
    HANDLE process = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process))
        return LastError(folder);
    const THandle processToken(process);
    // AccessCheck takes an impersonation token, and a process has a primary one, hence the
    // duplicate and the TOKEN_DUPLICATE right above.
    HANDLE impersonation = nullptr;
    if (!::DuplicateToken(process, SecurityImpersonation, &impersonation))
        return LastError(folder);
    const THandle token(impersonation);
    GENERIC_MAPPING mapping {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    // Both rights must be granted: a folder that takes files but no subfolders is refused.
    DWORD wanted = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
    ::MapGenericMask(&wanted, &mapping);
    PRIVILEGE_SET privileges {};
    DWORD privilegesSize = sizeof privileges;
    DWORD granted = 0;
    BOOL allowed = FALSE;
    // The return value tells whether the check could run, and allowed holds its verdict; the two
    // become different errors.
    if (!::AccessCheck(descriptor.data(), impersonation, wanted, &mapping, &privileges, &privilegesSize, &granted,
                       &allowed))
        return LastError(folder);
    if (!allowed)
        return TError {EACCES, folder};
    return {};
}

// Found on the first call and kept until the process ends, a failure included: the string then
// stays empty, and UserProfiles answers ENOENT.
const std::wstring& ProfilesFolder()
{
    static const std::wstring folder = [] {
        std::wstring found;
        PWSTR path = nullptr;
        if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_UserProfiles, 0, nullptr, &path)) && path)
            found = path;
        ::CoTaskMemFree(path);
        return found;
    }();
    return folder;
}

TStatus RefuseLinksInProfile(const THostPath& path)
{
    const std::wstring& profiles = ProfilesFolder();
    const std::wstring system = SystemPath(path);
    std::wstring_view rest = system;
    if (rest.rfind(L"\\\\?\\", 0) == 0)
        rest.remove_prefix(4);
    // The size is tested first so that the index stays in range. The backslash test keeps
    // C:\UsersOld from passing for C:\Users. Paths elsewhere, and the profiles folder itself, are
    // not looked at.
    if (profiles.empty() || rest.size() <= profiles.size() + 1 || rest[profiles.size()] != L'\\'
        || ::CompareStringOrdinal(rest.data(), static_cast<int>(profiles.size()), profiles.c_str(),
                                  static_cast<int>(profiles.size()), TRUE)
               != CSTR_EQUAL)
        return {};
    // Each folder from the profile down, and what path names.
    const std::size_t prefix = system.size() - rest.size();
    std::size_t at = prefix + profiles.size() + 1;
    while (at <= system.size()) {
        std::size_t end = system.find(L'\\', at);
        if (end == std::wstring::npos)
            end = system.size();
        // An empty part, from a doubled or closing backslash, is skipped.
        if (end > at) {
            const auto attributes = AttributesOf(system.substr(0, end));
            if (!attributes)
                return {};   // nothing there yet, so nothing further either
            if (*attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                return TError {ELOOP, path};
        }
        at = end + 1;
    }
    return {};
}

} // namespace win32

} // namespace hostfile
