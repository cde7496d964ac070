#include "host/Trash.h"

#include "host/HostCalls.h"
#include "host/HostStatus.h"
#include "host/win32/Win32.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

// The Recycle Bin, through the shell. The shell keeps its own record of
// where each file came from, so there is nothing of ours to write first.
// But the shell deletes for good, and reports success, where a volume has
// no Recycle Bin (a network share, a removable disk, Wine without a trash):
// so each volume is asked first, and a file on one without a bin is
// refused and stays where it is.

namespace trash {

using hostfile::TError;
using hostfile::THostPath;
using hostfile::TResult;
using hostfile::TStatus;
namespace win32 = hostfile::win32;

struct TTrashBatch::TEntries {
    struct TEntry {
        THostPath path;
        hostfile::TFileIdentity identity;
        bool moved = false;
    };
    std::vector<TEntry> entries;
};

namespace {

// Whether the volume that holds path has a Recycle Bin.
TStatus HasRecycleBin(const THostPath& path)
{
    const std::wstring system = win32::SystemPath(path);
    std::wstring root(system.size() + 2, L'\0');
    if (!::GetVolumePathNameW(system.c_str(), root.data(), static_cast<DWORD>(root.size())))
        return win32::LastError(path);
    root.resize(std::char_traits<wchar_t>::length(root.c_str()));
    SHQUERYRBINFO info {};
    info.cbSize = sizeof info;
    if (FAILED(::SHQueryRecycleBinW(root.c_str(), &info)))
        return TError {ENOTSUP, path};
    return {};
}

} // namespace

TTrashBatch::TTrashBatch() : entries_(std::make_unique<TEntries>()) {}

// The shell's records are its own: nothing of ours is left to take back.
TTrashBatch::~TTrashBatch() = default;

TResult<std::size_t> TTrashBatch::Prepare(const THostPath& path)
{
    if (auto refused = win32::RefuseLinksInProfile(path); !refused)
        return refused.Error();
    auto status = hostfile::LinkStatusOf(path);
    if (!status)
        return status.Error();
    if (status->kind == hostfile::TFileKind::Link)
        return TError {ELOOP, path};
    if (auto bin = HasRecycleBin(path); !bin)
        return bin.Error();
    entries_->entries.push_back({path, status->identity, false});
    return entries_->entries.size() - 1;
}

TStatus TTrashBatch::FlushRecords()
{
    return {};
}

TStatus TTrashBatch::Move(std::size_t entry)
{
    auto& item = entries_->entries.at(entry);
    // Only the file that was prepared: one put in its place meanwhile stays.
    auto now = hostfile::LinkStatusOf(item.path);
    if (!now)
        return now.Error();
    if (!now->identity.SameFile(item.identity))
        return TError {hostfile::kCopyMismatch, item.path};
    if (const int code = hostfile::sys::InjectedFault(hostfile::sys::TCall::Rename, item.path.CStr()); code != 0)
        return TError {code, item.path};
    // The shell takes a list: the name, then an empty one.
    std::wstring from = win32::SystemPath(item.path);
    if (from.rfind(L"\\\\?\\", 0) == 0)
        return TError {ENAMETOOLONG, item.path};   // the shell takes no such path
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
    const int result = ::SHFileOperationW(&operation);
    const auto left = hostfile::KindAt(item.path);
    const bool gone = left.Ok() && *left == hostfile::TEntryKind::Missing;
    if (!gone)
        return TError {result != 0 || operation.fAnyOperationsAborted ? EACCES : EIO, item.path};
    if (result != 0 || operation.fAnyOperationsAborted)
        return TError {EIO, item.path};
    item.moved = true;
    return {};
}

TStatus TTrashBatch::FlushMoves()
{
    return {};
}

} // namespace trash
