#include "host/HostFile.h"

#include "host/win32/Calls.h"
#include "host/win32/TempFile.h"
#include "host/win32/Win32.h"

#include <windows.h>

#include <atomic>
#include <set>
#include <string>

namespace hostfile {

using win32::LastError;
using win32::OpenPath;
using win32::SystemPath;
using win32::THandle;
using win32::TOpen;

namespace win32 {

TResult<TTempFile> TTempFile::Beside(const THostPath& target)
{
    static std::atomic<unsigned> counter {0};
    if (auto refused = RefuseLinksInProfile(target.Folder()); !refused)
        return refused.Error();
    const THostPath folder = target.Folder();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + CutName(target.Name(), 120) + ".pelmor-" + std::to_string(::GetCurrentProcessId())
                                 + "-" + std::to_string(counter++) + ".tmp";
        THostPath path = folder.Join(name);
        auto file = calls::CreateNew(path);
        if (file)
            return TTempFile(std::move(*file), std::move(path));
        if (file.Error().code != EEXIST)
            return TError {file.Error().code, target};
    }
    return TError {EEXIST, target};
}

TTempFile::TTempFile(TTempFile&& other) noexcept : file_(std::move(other.file_)), path_(std::move(other.path_))
{
    other.path_ = THostPath();
}

TTempFile::~TTempFile()
{
    file_.Reset();
    if (!path_.Empty()) {
        const std::wstring system = SystemPath(path_);
        ::SetFileAttributesW(system.c_str(), FILE_ATTRIBUTE_NORMAL);   // a copy of a read-only file is one
        ::DeleteFileW(system.c_str());
    }
}

TStatus TTempFile::TakeAttributesOf(const THostPath& other)
{
    const DWORD attributes = ::GetFileAttributesW(SystemPath(other).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastError(other);
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
                            | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if ((attributes & kKept) == 0)
        return {};
    FILE_BASIC_INFO basic {};
    basic.FileAttributes = attributes & kKept;
    if (const int code = sys::InjectedFault(sys::TCall::Chmod, path_.CStr()); code != 0)
        return TError {code, path_};
    if (!::SetFileInformationByHandle(file_.Get(), FileBasicInfo, &basic, sizeof basic))
        return LastError(path_);
    return {};
}

TStatus TTempFile::Write(std::string_view bytes)
{
    return calls::WriteAll(file_.Get(), bytes, path_);
}

TStatus TTempFile::PutInPlace(const THostPath& target, bool replace, bool keepTarget)
{
    file_.Reset();
    TStatus placed;
    if (replace && keepTarget && LinkStatusOf(target))
        placed = calls::Replace(target, path_);
    else
        placed = calls::Move(path_, target, replace);
    if (!placed)
        return TError {placed.Error().code, target};
    path_ = THostPath();
    return {};
}

} // namespace win32

TResult<TFileContents> ReadWholeFile(const THostPath& path, std::uint64_t limit)
{
    auto file = win32::OpenFileToRead(path);
    if (!file)
        return file.Error();
    const win32::THandle& handle = file->handle;
    if (file->status.Size() > limit)
        return TError {EFBIG, path};
    TFileContents contents;
    contents.status = file->status;
    contents.bytes.resize(static_cast<std::size_t>(file->status.Size()));
    std::size_t have = 0;
    for (;;) {
        if (have == contents.bytes.size()) {
            if (have >= limit)
                break;
            contents.bytes.resize(std::min<std::uint64_t>(limit, have + 65536));   // it grew meanwhile
        }
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(contents.bytes.size() - have, 1u << 30));
        if (!::ReadFile(handle.Get(), contents.bytes.data() + have, want, &got, nullptr))
            return LastError(path);
        if (got == 0)
            break;
        have += got;
    }
    contents.bytes.resize(have);
    return contents;
}

// Windows files are written where they are named: a reparse point is not
// followed but refused, so the final target is the path itself.
TResult<THostPath> FinalTarget(THostPath path)
{
    auto status = LinkStatusOf(path);
    if (status && status->kind == TFileKind::Link)
        return TError {ELOOP, path};
    return path;
}

TResult<TReplaceTarget> PrepareReplace(const THostPath& path)
{
    if (auto refused = win32::RefuseLinksInProfile(path); !refused)
        return refused.Error();
    TReplaceTarget target;
    target.path = path;
    auto status = LinkStatusOf(path);
    if (!status) {
        if (status.Error().code != ENOENT)
            return status.Error();
        // A new file: its folder must be there and take it.
        auto folder = StatusOf(path.Folder());
        if (!folder)
            return folder.Error();
        if (auto may = MayWriteInto(path.Folder(), *folder); !may)
            return may.Error();
        return target;
    }
    if (status->kind == TFileKind::Link)
        return TError {ELOOP, path};
    if (auto may = MayReplace(path, *status); !may)
        return may.Error();
    target.exists = true;
    target.status = *status;
    return target;
}

TResult<TFileStatus> ReplaceWith(const TReplaceTarget& target, std::initializer_list<std::string_view> pieces)
{
    auto temp = win32::TTempFile::Beside(target.path);
    if (!temp)
        return temp.Error();
    // The replaced file's attributes (hidden, system...) go to its successor
    // first: ReplaceFileW keeps them on Windows, but not every system does.
    if (target.exists)
        if (auto marked = temp->TakeAttributesOf(target.path); !marked)
            return marked.Error();
    for (const std::string_view piece : pieces)
        if (auto written = temp->Write(piece); !written)
            return TError {written.Error().code, target.path};
    // The replaced file's attributes and access list stay with its name.
    if (auto placed = temp->PutInPlace(target.path, target.exists, true); !placed)
        return placed.Error();
    return StatusOf(target.path);
}

TStatus MakeFolders(const THostPath& path, TFileMode /*mode: Windows folders take their access list from above*/)
{
    if (auto refused = win32::RefuseLinksInProfile(path); !refused)
        return refused;
    auto status = LinkStatusOf(path);
    if (status)
        return status->kind == TFileKind::Folder ? TStatus() : TStatus(TError {EEXIST, path});
    if (status.Error().code != ENOENT)
        return status.Error();
    const THostPath parent = path.Folder();
    if (parent != path && parent.Text() != ".")
        if (auto made = MakeFolders(parent); !made)
            return made;
    auto made = win32::calls::MakeFolder(path);
    if (!made && made.Error().code == EEXIST) {
        auto now = LinkStatusOf(path);   // made meanwhile by someone else
        if (now && now->kind == TFileKind::Folder)
            return {};
    }
    return made;
}

TStatus Remove(const THostPath& path)
{
    auto status = LinkStatusOf(path);
    if (!status)
        return status.Error();
    if (status->kind == TFileKind::Folder)
        return win32::calls::RemoveFolder(path);
    return win32::calls::DeleteOne(path);
}

TStatus RemoveTree(const THostPath& path)
{
    auto status = LinkStatusOf(path);
    if (!status)
        return status.Error();
    // A reparse point goes by itself: what it leads to is not ours.
    if (status->kind == TFileKind::Folder) {
        auto names = ListFolder(path);
        if (!names)
            return names.Error();
        for (const std::string& name : *names)
            if (auto removed = RemoveTree(path.Join(name)); !removed)
                return removed;
    }
    return Remove(path);
}

TStatus Flush(const std::vector<THostPath>& paths)
{
    std::set<THostPath> seen;
    for (const THostPath& path : paths) {
        if (!seen.insert(path).second)
            continue;
        auto status = LinkStatusOf(path);
        if (!status) {
            if (status.Error().code == ENOENT)
                continue;   // a path not there yet: nothing of it to flush
            return status.Error();
        }
        // NTFS keeps its folders in its own journal, which a flush of a file
        // commits; a folder itself can be flushed only through its volume,
        // which takes the administrator. So folders are flushed where the
        // system lets us, and otherwise stand on the files' flushes.
        auto handle = OpenPath(path, TOpen::Write);
        if (!handle) {
            if (status->kind == TFileKind::Folder)
                continue;
            return handle.Error();
        }
        if (auto flushed = win32::calls::FlushFile(handle->Get(), path); !flushed) {
            if (status->kind == TFileKind::Folder && flushed.Error().code != EIO && flushed.Error().code != ENOSPC)
                continue;
            return flushed;
        }
    }
    return {};
}

// Appended to by the system itself (FILE_APPEND_DATA only), so that what
// each write adds lands at the end however many write to the file.
struct TAppendFile::TOpen {
    THandle file;
};

TAppendFile::TAppendFile(std::unique_ptr<TOpen> open, THostPath path) : open_(std::move(open)), path_(std::move(path))
{
}
TAppendFile::TAppendFile(TAppendFile&&) noexcept = default;
TAppendFile& TAppendFile::operator=(TAppendFile&&) noexcept = default;
TAppendFile::~TAppendFile() = default;

TResult<TAppendFile> TAppendFile::Open(const THostPath& path)
{
    if (const int code = sys::InjectedFault(sys::TCall::Create, path.CStr()); code != 0)
        return TError {code, path};
    auto open = std::make_unique<TOpen>();
    open->file = THandle(::CreateFileW(SystemPath(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!open->file.Valid())
        return LastError(path);
    return TAppendFile(std::move(open), path);
}

TStatus TAppendFile::Append(std::string_view bytes)
{
    return win32::calls::WriteAll(open_->file.Get(), bytes, path_);
}

// ---------------------------------------------------------------------------

// The lock is an open of the folder itself, with sharing that only other
// locks conflict with: an exclusive one holds the right to add to the
// folder and shares only reading; a shared one reads it and shares only
// reading. A listing reads the folder and shares reading and writing, and
// the looks and file changes of a run open no folder for its data, so
// neither notices; nothing is written, and the system lets go when the
// process ends.
struct TFolderLock::THeld {
    THandle folder;
};

TResult<TFolderLock> TFolderLock::Try(const THostPath& folder, TMode mode)
{
    if (const int code = sys::InjectedFault(sys::TCall::Lock, folder.CStr()); code != 0)
        return TError {code, folder};
    const DWORD access = mode == TMode::Exclusive ? FILE_ADD_FILE : FILE_LIST_DIRECTORY;
    const DWORD share = FILE_SHARE_READ | (mode == TMode::Exclusive ? FILE_SHARE_DELETE : 0);
    THandle handle(::CreateFileW(SystemPath(folder).c_str(), access, share, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.Valid()) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_SHARING_VIOLATION)
            return TError {EWOULDBLOCK, folder};
        return TError {win32::ErrnoOf(error), folder};
    }
    auto held = std::make_unique<THeld>();
    held->folder = std::move(handle);
    return TFolderLock(std::move(held));
}

TFolderLock::TFolderLock(std::unique_ptr<THeld> held) : held_(std::move(held)) {}
TFolderLock::TFolderLock(TFolderLock&&) noexcept = default;
TFolderLock& TFolderLock::operator=(TFolderLock&&) noexcept = default;
TFolderLock::~TFolderLock() = default;

} // namespace hostfile
