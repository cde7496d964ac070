#include "platform/HostFile.h"
#include "platform/ShellFileOperation.h"

#include "platform/SysUtils.h"
#include "platform/Trash.h"
#include "platform/WinPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace shellfileop {

namespace {

TPieceWrittenHook& PieceWrittenHook()
{
    static TPieceWrittenHook hook;
    return hook;
}

} // namespace

void SetPieceWrittenHook(TPieceWrittenHook hook)
{
    PieceWrittenHook() = std::move(hook);
}

} // namespace shellfileop

std::vector<AnsiString> SplitJoinedFileList(const char* joined)
{
    std::vector<AnsiString> entries;
    if (!joined)
        return entries;
    while (*joined) {
        const std::size_t length = std::strlen(joined);
        entries.emplace_back(joined, length);
        joined += length + 1;
    }
    return entries;
}

namespace {

// ---------------------------------------------------------------------------
// Host paths

bool EndsWithDelimiter(const AnsiString& path)
{
    return !path.empty() && (path.back() == '\\' || path.back() == '/') &&
           !IsTrailByte(path, path.size() - 1);
}

// The folder part of a Windows path, without its final delimiter.
AnsiString WindowsFolderOf(const AnsiString& path)
{
    const std::size_t i = LastDelimiter(path, "\\/");
    if (i == std::string_view::npos)
        return AnsiString();
    // Keep the delimiter of a drive's root: "C:\a" lives in "C:\".
    if (i == 2 && path.size() > 1 && path[1] == ':')
        return path.substr(0, 3);
    return path.substr(0, i);
}

// Nobody may write to a folder whose permission bits allow no one to: we
// treat it as read-only ourselves, also when we run as root, who could.
bool IsReadOnlyFolder(const struct stat& folder)
{
    return (folder.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// ---------------------------------------------------------------------------
// Target names

// Resolves the targets of one operation the way winpath::ToHostPath does
// (the exact name when it exists, otherwise the first name of the folder
// that matches without regard to ASCII case, otherwise the name as
// spelled), but resolves each folder once and reads each folder's names
// once. Looking every missing target up afresh would read the whole
// folder once per file: quadratic in the number of files.
class TTargetNames {
public:
    std::optional<std::string> Resolve(const AnsiString& windowsPath)
    {
        const std::size_t i = LastDelimiter(windowsPath, "\\/");
        if (i == std::string_view::npos || i + 1 >= windowsPath.size())
            return winpath::ToHostPath(windowsPath);
        const AnsiString name = windowsPath.substr(i + 1);
        if (name == "." || name == "..")
            return winpath::ToHostPath(windowsPath);
        auto utf8Name = AnsiToUtf8(name);
        if (!utf8Name || utf8Name->find('/') != std::string::npos)
            return std::nullopt;

        TFolder& folder = FolderOf(windowsPath.substr(0, i + 1));
        if (!folder.host)
            return std::nullopt;
        if (!folder.indexed)
            Index(folder);
        std::string chosen = *utf8Name;
        if (!folder.names.count(chosen)) {
            if (auto it = folder.byFold.find(Fold(chosen)); it != folder.byFold.end())
                chosen = it->second;
        }
        return Join(*folder.host, chosen);
    }

    // A name that this operation has just made.
    void Added(const std::string& hostPath)
    {
        const std::string host = hostfile::FolderOf(hostPath);
        for (auto& [text, folder] : folders_) {
            if (folder.indexed && folder.host && *folder.host == host)
                Note(folder, hostfile::NameOf(hostPath));
        }
    }

private:
    struct TFolder {
        std::optional<std::string> host;
        bool exists = false;
        bool indexed = false;
        std::set<std::string> names;
        std::unordered_map<std::string, std::string> byFold;   // smallest name of each folded form
    };

    static std::string Fold(std::string s)
    {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    }
    static std::string Join(const std::string& folder, const std::string& name)
    {
        return folder == "/" ? "/" + name : folder + "/" + name;
    }
    static void Note(TFolder& folder, const std::string& name)
    {
        folder.names.insert(name);
        auto [it, inserted] = folder.byFold.emplace(Fold(name), name);
        if (!inserted && name < it->second)
            it->second = name;
    }

    // A folder that did not exist is looked up again each time until it
    // does: once "C:\New" is made, "C:\NEW\b" must go into it too.
    TFolder& FolderOf(const AnsiString& folderText)
    {
        TFolder& folder = folders_[folderText];
        if (folder.exists)
            return folder;
        // The folder part alone, without the delimiter, resolves like the
        // whole path's folder; a drive's root keeps its delimiter.
        AnsiString text = folderText;
        if (text.size() > 1 && !(text.size() == 3 && text[1] == ':'))
            text.pop_back();
        auto host = winpath::ToHostPath(text);
        if (host != folder.host) {
            folder = TFolder();
            folder.host = std::move(host);
        }
        struct stat st {};
        folder.exists = folder.host && ::stat(folder.host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return folder;
    }

    static void Index(TFolder& folder)
    {
        folder.indexed = true;
        DIR* dir = ::opendir(folder.host->c_str());
        if (!dir)
            return;   // a folder still to be made holds nothing yet
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                Note(folder, name);
        }
        ::closedir(dir);
    }

    std::unordered_map<AnsiString, TFolder> folders_;
};

// ---------------------------------------------------------------------------
// Messages

AnsiString Quoted(const AnsiString& path)
{
    return "\"" + path + "\"";
}

AnsiString ErrorReason(int error)
{
    switch (error) {
    case ENOSPC:
        return Ansi("ディスクの空き領域が足りません。");
    case EDQUOT:
        return Ansi("ディスクの使用量の上限を超えました。");
    case EFBIG:
        return Ansi("ファイルが大きすぎます。");
    case EACCES:
    case EPERM:
        return Ansi("アクセスが拒否されました。");
    case EROFS:
        return Ansi("読み取り専用のファイル システムです。");
    case ENAMETOOLONG:
        return Ansi("名前が長すぎます。");
    case ENOENT:
        return Ansi("ファイルまたはフォルダが見つかりません。");
    case EIO:
        return Ansi("入出力エラーが発生しました。");
    default:
        return Ansi("エラーが発生しました (エラー番号 ") + std::to_string(error) + ")。";
    }
}

// ---------------------------------------------------------------------------
// The running operation: its owner, its flags and whether anything was left
// undone.

class TRun {
public:
    explicit TRun(const SHFILEOPSTRUCTA& op, const AnsiString& caption)
        : owner(op.hwnd), flags(op.fFlags), caption_(caption)
    {
    }

    bool Has(FILEOP_FLAGS flag) const { return (flags & flag) != 0; }

    // A part that was not done: shown unless error boxes are off.
    void Fail(const AnsiString& text)
    {
        aborted = true;
        if (!Has(FOF_NOERRORUI))
            Dialogs().MessageBox(owner, text, caption_, MB_OK | MB_ICONERROR);
    }

    HWND owner;
    FILEOP_FLAGS flags;
    bool aborted = false;

private:
    AnsiString caption_;
};

// The progress display: none under FOF_SILENT, the title alone under
// FOF_SIMPLEPROGRESS, otherwise one that names each file.
class TProgress {
public:
    TProgress(const TRun& run, const char* title, std::size_t total)
        : shown_(!run.Has(FOF_SILENT)), simple_(run.Has(FOF_SIMPLEPROGRESS))
    {
        if (shown_)
            Dialogs().ProgressBegin(run.owner, simple_ && title ? AnsiString(title) : AnsiString(), total);
    }
    ~TProgress()
    {
        if (shown_)
            Dialogs().ProgressEnd();
    }
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // False when the user cancelled.
    bool Step(const AnsiString& file)
    {
        return !shown_ || Dialogs().ProgressStep(simple_ ? AnsiString() : file);
    }

private:
    bool shown_;
    bool simple_;
};

// ---------------------------------------------------------------------------
// Copying one file

enum class TCopyOutcome {
    Done,
    TargetTaken,      // a file appeared under the target's name meanwhile
    ReadFailed,
    WriteFailed,
    CheckFailed,      // the copy differs from the source, or the source changed
    RenameFailed,
};

struct TCopyResult {
    TCopyOutcome outcome;
    int error = 0;
};

// Pieces small enough to stay in the processor's cache between being
// written and read back, so the check costs little beside the copy.
constexpr std::size_t kPieceSize = 128 * 1024;

ssize_t ReadFully(int fd, char* buffer, std::size_t length, off_t offset)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, buffer + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool WriteFully(int fd, const char* buffer, std::size_t length, off_t offset)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pwrite(fd, buffer + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A named temporary file sits in the target's folder, so the final rename
// is atomic. It is hidden, longer than the target's own name, and made
// exclusively under a random suffix, so it never takes a name that exists.
std::string TempTemplateFor(const std::string& targetHost)
{
    std::string name = hostfile::NameOf(targetHost);
    constexpr std::size_t kRoom = 255 - 1 - (sizeof(".pelmor-copy-XXXXXX") - 1);
    if (name.size() > kRoom) {
        std::size_t cut = kRoom;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;   // never split a UTF-8 character
        name.resize(cut);
    }
    const std::string folder = hostfile::FolderOf(targetHost);
    return (folder == "/" ? "" : folder) + "/." + name + ".pelmor-copy-XXXXXX";
}

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether an unnamed file can be given a name through /proc/self/fd.
bool CanLinkUnnamedFiles()
{
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

// The temporary copy. For a new target it is an unnamed file in the
// target's folder (O_TMPFILE), which no name can ever match, which nothing
// can leave behind, and which is linked into place only if the name is
// still free. Where the file system has no unnamed files, and for a target
// that replaces another, it is a hidden file beside the target, renamed
// over it at the end.
class TTempCopy {
public:
    TTempCopy() = default;
    TTempCopy(const TTempCopy&) = delete;
    TTempCopy& operator=(const TTempCopy&) = delete;
    ~TTempCopy()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }

    // 0, or the error that kept it from being made.
    int Open(const std::string& targetHost, bool replace)
    {
        if (!replace && CanLinkUnnamedFiles()) {
            fd_ = ::open(hostfile::FolderOf(targetHost).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            if (fd_ >= 0)
                return 0;
            // Not every file system (or kernel) has unnamed files.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return errno;
        }
        std::string templ = TempTemplateFor(targetHost);
        fd_ = ::mkostemp(templ.data(), O_CLOEXEC);
        if (fd_ < 0)
            return errno;
        path_ = std::move(templ);
        return 0;
    }

    int Fd() const { return fd_; }
    // The hidden name, or empty for an unnamed file.
    const std::string& Path() const { return path_; }

    int Close()
    {
        const int rc = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return rc;
    }

    // Puts the copy in place under targetHost; with replace false only
    // while that name is free.
    TCopyResult Publish(const std::string& targetHost, bool replace)
    {
        if (path_.empty()) {
            // Still open: an unnamed file is named through its descriptor.
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, targetHost.c_str(), AT_SYMLINK_FOLLOW) != 0)
                return {errno == EEXIST ? TCopyOutcome::TargetTaken : TCopyOutcome::RenameFailed, errno};
            return {TCopyOutcome::Done, 0};
        }
        if (replace) {
            if (::rename(path_.c_str(), targetHost.c_str()) != 0)
                return {TCopyOutcome::RenameFailed, errno};
        } else if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, targetHost.c_str(), RENAME_NOREPLACE) != 0) {
            const int error = errno;
            if (error == EEXIST)
                return {TCopyOutcome::TargetTaken, error};
            // A file system without the no-replace rename: look, then rename.
            if (error != EINVAL && error != ENOSYS)
                return {TCopyOutcome::RenameFailed, error};
            struct stat st {};
            if (::lstat(targetHost.c_str(), &st) == 0)
                return {TCopyOutcome::TargetTaken, EEXIST};
            if (::rename(path_.c_str(), targetHost.c_str()) != 0)
                return {TCopyOutcome::RenameFailed, errno};
        }
        path_.clear();
        return {TCopyOutcome::Done, 0};
    }

private:
    int fd_ = -1;
    std::string path_;
};

// Reads a copy back for the check through a window mapped onto it: the
// bytes are compared where they lie in the page cache instead of being
// copied out once more, which keeps a large copy close to the speed of a
// plain one. Only our own unnamed file is mapped, since no one else can
// shorten it under the mapping.
class TReadBackWindow {
public:
    explicit TReadBackWindow(int fd) : fd_(fd) {}
    ~TReadBackWindow() { Unmap(); }
    TReadBackWindow(const TReadBackWindow&) = delete;
    TReadBackWindow& operator=(const TReadBackWindow&) = delete;

    // The bytes [offset, offset + length) of the file, which must lie
    // within what has been written; nullptr when they cannot be mapped.
    const char* At(off_t offset, std::size_t length, off_t fileSize)
    {
        constexpr off_t kWindow = 64 * 1024 * 1024;
        if (!base_ || offset < start_ || offset + static_cast<off_t>(length) > start_ + static_cast<off_t>(size_)) {
            Unmap();
            start_ = offset / kWindow * kWindow;
            size_ = static_cast<std::size_t>(std::min<off_t>(kWindow, fileSize - start_));
            void* p = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, start_);
            if (p == MAP_FAILED)
                return nullptr;
            base_ = static_cast<char*>(p);
            ::madvise(base_, size_, MADV_SEQUENTIAL);
        }
        return base_ + (offset - start_);
    }

private:
    void Unmap()
    {
        if (base_)
            ::munmap(base_, size_);
        base_ = nullptr;
    }

    int fd_;
    char* base_ = nullptr;
    off_t start_ = 0;
    std::size_t size_ = 0;
};

// Copies source to a temporary file in the target's folder, reads every
// piece back and compares it with the source's bytes, keeps the source's
// modification time and permission bits, and only then puts it in place.
// On any failure the temporary file goes and the target stays as it was.
// With replace false an existing target is never overwritten.
TCopyResult CopyChecked(const std::string& sourceHost, const std::string& targetHost, bool replace)
{
    hostfile::TFd source(::open(sourceHost.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.Get() < 0)
        return {TCopyOutcome::ReadFailed, errno};
    struct stat before {};
    if (::fstat(source.Get(), &before) != 0)
        return {TCopyOutcome::ReadFailed, errno};

    TTempCopy temp;
    if (const int error = temp.Open(targetHost, replace))
        return {TCopyOutcome::WriteFailed, error};

    if (before.st_size > static_cast<off_t>(4 * kPieceSize))
        ::posix_fadvise(source.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    thread_local std::vector<char> piece(kPieceSize);
    thread_local std::vector<char> readBack(kPieceSize);
    const auto& hook = shellfileop::PieceWrittenHook();
    // Small files are read back whole in one call, cheaper than a mapping.
    const bool mapped = temp.Path().empty() && before.st_size >= static_cast<off_t>(8 * kPieceSize);
    TReadBackWindow window(temp.Fd());
    off_t offset = 0;
    // The kernel copies each piece within the page cache, as cp does; we
    // then read the source's bytes and compare them with the copy's. A
    // file system that cannot copy in the kernel gets the bytes written.
    bool inKernel = true;
    while (offset < before.st_size) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(kPieceSize, before.st_size - offset));
        std::size_t length = 0;
        if (inKernel) {
            loff_t from = offset;
            loff_t to = offset;
            const ssize_t copied = ::copy_file_range(source.Get(), &from, temp.Fd(), &to, want, 0);
            // Nothing copied at the start of a file that has bytes: this
            // file system cannot do it, so we write them ourselves.
            if (offset == 0 && (copied == 0 || (copied < 0 && (errno == EXDEV || errno == EINVAL ||
                                                               errno == ENOSYS || errno == EOPNOTSUPP)))) {
                inKernel = false;
                continue;
            }
            if (copied < 0 && errno == EINTR)
                continue;
            if (copied < 0)
                return {TCopyOutcome::WriteFailed, errno};
            if (copied == 0)
                break;   // it shrank meanwhile: the size check below fails
            length = static_cast<std::size_t>(copied);
            const ssize_t n = ReadFully(source.Get(), piece.data(), length, offset);
            if (n < 0)
                return {TCopyOutcome::ReadFailed, errno};
            if (static_cast<std::size_t>(n) != length)
                return {TCopyOutcome::CheckFailed, 0};
        } else {
            const ssize_t n = ReadFully(source.Get(), piece.data(), want, offset);
            if (n < 0)
                return {TCopyOutcome::ReadFailed, errno};
            if (n == 0)
                break;   // it shrank meanwhile: the size check below fails
            length = static_cast<std::size_t>(n);
            if (!WriteFully(temp.Fd(), piece.data(), length, offset))
                return {TCopyOutcome::WriteFailed, errno};
        }
        if (hook)
            hook(temp.Fd(), temp.Path(), offset, length);
        const char* back = mapped ? window.At(offset, length, before.st_size) : nullptr;
        if (!back) {
            const ssize_t got = ReadFully(temp.Fd(), readBack.data(), length, offset);
            if (got < 0)
                return {TCopyOutcome::ReadFailed, errno};
            if (static_cast<std::size_t>(got) != length)
                return {TCopyOutcome::CheckFailed, 0};
            back = readBack.data();
        }
        if (std::memcmp(piece.data(), back, length) != 0)
            return {TCopyOutcome::CheckFailed, 0};
        offset += static_cast<off_t>(length);
    }

    // The whole source and nothing else: its size, unchanged while we read
    // it (a source that grew shows in its size and time), and a copy of
    // exactly that size.
    struct stat after {};
    struct stat copied {};
    if (::fstat(source.Get(), &after) != 0 || ::fstat(temp.Fd(), &copied) != 0)
        return {TCopyOutcome::ReadFailed, errno};
    if (offset != before.st_size || after.st_size != before.st_size ||
        !SameTime(after.st_mtim, before.st_mtim) || copied.st_size != offset)
        return {TCopyOutcome::CheckFailed, 0};

    if (::fchmod(temp.Fd(), before.st_mode & 0777) != 0)
        return {TCopyOutcome::WriteFailed, errno};
    const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    if (::futimens(temp.Fd(), times) != 0)
        return {TCopyOutcome::WriteFailed, errno};

    // Some file systems report a failed write only when the file is
    // closed: a named copy is closed before it replaces anything. An
    // unnamed one must stay open to be linked; it never replaces a file,
    // so a copy that then fails to close is simply taken away again.
    const bool unnamed = temp.Path().empty();
    if (!unnamed && temp.Close() != 0)
        return {TCopyOutcome::WriteFailed, errno};
    const TCopyResult placed = temp.Publish(targetHost, replace);
    if (placed.outcome != TCopyOutcome::Done)
        return placed;
    if (unnamed && temp.Close() != 0) {
        const int error = errno;
        ::unlink(targetHost.c_str());
        return {TCopyOutcome::WriteFailed, error};
    }
    return {TCopyOutcome::Done, 0};
}

// ---------------------------------------------------------------------------
// The copy

struct TCopyItem {
    AnsiString sourceWindows;
    std::string sourceHost;
    struct stat sourceStat {};
    AnsiString targetWindows;
};

enum class TStep { Done, Skipped, Stop };

// The name a file has on disk, as the user sees it.
AnsiString DiskNameOf(const std::string& host, const AnsiString& windowsPath)
{
    if (auto ansi = Utf8ToAnsi(hostfile::NameOf(host)))
        return *ansi;
    return ExtractFileName(windowsPath);
}

// "a.prj" -> "a (2).prj", "a (3).prj", ...: the first name that no file of
// the folder has, compared the way Windows compares names.
std::optional<std::pair<AnsiString, std::string>> FreeNameFor(const AnsiString& targetWindows, TTargetNames& names)
{
    const AnsiString folder = WindowsFolderOf(targetWindows);
    const AnsiString name = ExtractFileName(targetWindows);
    const std::size_t dot = LastDelimiter(name, ".");
    const bool hasExtension = dot != std::string_view::npos && dot > 0;
    const AnsiString stem = hasExtension ? name.substr(0, dot) : name;
    const AnsiString extension = hasExtension ? name.substr(dot) : AnsiString();
    for (int n = 2; n < 100000; ++n) {
        AnsiString candidate = AdjustTrailingDelimiter(folder, true, '\\') + stem + " (" +
                               std::to_string(n) + ")" + extension;
        auto host = names.Resolve(candidate);
        if (!host)
            return std::nullopt;
        struct stat st {};
        if (::lstat(host->c_str(), &st) != 0)
            return std::make_pair(std::move(candidate), std::move(*host));
    }
    return std::nullopt;
}

class TCopy {
public:
    TCopy(TRun& run, TTargetNames& names) : run_(run), names_(names), yesToAll_(run.Has(FOF_NOCONFIRMATION)) {}

    TStep CopyOne(const TCopyItem& item);

private:
    bool EnsureFolder(const AnsiString& targetWindows, const std::string& folderHost, TStep& step);
    void FailCopy(const TCopyItem& item, const AnsiString& target, const AnsiString& reason)
    {
        run_.Fail(Ansi("ファイル ") + Quoted(item.sourceWindows) + Ansi(" を ") + Quoted(target) +
                  Ansi(" にコピーできません。") + reason);
    }

    TRun& run_;
    TTargetNames& names_;
    bool yesToAll_;
    std::set<std::string> declinedFolders_;
    std::set<std::string> readyFolders_;   // made or found writable already
};

// Makes the target's folder when it is missing, asking first unless
// FOF_NOCONFIRMMKDIR. False when the file cannot go there; step says
// whether the operation goes on.
bool TCopy::EnsureFolder(const AnsiString& targetWindows, const std::string& folderHost, TStep& step)
{
    if (readyFolders_.count(folderHost))
        return true;
    struct stat st {};
    if (::stat(folderHost.c_str(), &st) != 0) {
        const AnsiString folderWindows = WindowsFolderOf(targetWindows);
        if (declinedFolders_.count(folderHost)) {
            run_.aborted = true;
            step = TStep::Skipped;
            return false;
        }
        if (!run_.Has(FOF_NOCONFIRMMKDIR) && !Dialogs().ConfirmMakeDir(run_.owner, folderWindows)) {
            declinedFolders_.insert(folderHost);
            run_.aborted = true;
            step = TStep::Skipped;
            return false;
        }
        std::error_code ec;
        std::filesystem::create_directories(folderHost, ec);
        if (ec || ::stat(folderHost.c_str(), &st) != 0) {
            run_.Fail(Ansi("フォルダ ") + Quoted(folderWindows) + Ansi(" を作成できません。") +
                      ErrorReason(ec ? ec.value() : errno));
            step = TStep::Stop;
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        run_.Fail(Ansi("フォルダ ") + Quoted(WindowsFolderOf(targetWindows)) +
                  Ansi(" を作成できません。同じ名前のファイルがあります。"));
        step = TStep::Stop;
        return false;
    }
    if (IsReadOnlyFolder(st)) {
        run_.Fail(Ansi("フォルダ ") + Quoted(WindowsFolderOf(targetWindows)) +
                  Ansi(" は読み取り専用のため、ファイルを書き込めません。"));
        step = TStep::Stop;
        return false;
    }
    readyFolders_.insert(folderHost);
    return true;
}

TStep TCopy::CopyOne(const TCopyItem& item)
{
    AnsiString target = item.targetWindows;
    const auto resolved = names_.Resolve(target);
    if (!resolved) {
        run_.Fail(Quoted(target) + Ansi(" は、どのドライブのファイルも指していません。"));
        return TStep::Stop;
    }
    TStep step = TStep::Done;
    // A folder is made with the name as spelled, so the target's host path
    // stays what it was resolved to.
    if (!EnsureFolder(target, hostfile::FolderOf(*resolved), step))
        return step;
    std::string targetHost = *resolved;

    // A name taken between our look and the rename is looked at again;
    // a few rounds are plenty unless something else keeps racing us.
    for (int round = 0; round < 8; ++round) {
        bool replace = false;
        struct stat existing {};
        if (::lstat(targetHost.c_str(), &existing) == 0) {
            struct stat followed {};
            const bool followable = ::stat(targetHost.c_str(), &followed) == 0;
            const bool sameFile = followable && followed.st_dev == item.sourceStat.st_dev &&
                                  followed.st_ino == item.sourceStat.st_ino;
            if (followable && S_ISDIR(followed.st_mode)) {
                FailCopy(item, target, Ansi("同じ名前のフォルダがあります。"));
                return TStep::Stop;
            }
            if (run_.Has(FOF_RENAMEONCOLLISION)) {
                auto freeName = FreeNameFor(target, names_);
                if (!freeName) {
                    FailCopy(item, target, Ansi("空いている名前が見つかりません。"));
                    return TStep::Stop;
                }
                target = std::move(freeName->first);
                targetHost = std::move(freeName->second);
            } else if (sameFile) {
                FailCopy(item, target, Ansi("コピー元とコピー先が同じファイルです。"));
                return TStep::Stop;
            } else if (yesToAll_) {
                replace = true;
            } else {
                switch (Dialogs().ConfirmReplace(run_.owner, target, item.sourceWindows)) {
                case TReplaceAnswer::Yes:
                    replace = true;
                    break;
                case TReplaceAnswer::YesToAll:
                    yesToAll_ = true;
                    replace = true;
                    break;
                case TReplaceAnswer::No:
                    run_.aborted = true;
                    return TStep::Skipped;
                case TReplaceAnswer::Cancel:
                    run_.aborted = true;
                    return TStep::Stop;
                }
            }
        }

        const TCopyResult result = CopyChecked(item.sourceHost, targetHost, replace);
        switch (result.outcome) {
        case TCopyOutcome::Done:
            names_.Added(targetHost);
            return TStep::Done;
        case TCopyOutcome::TargetTaken:
            continue;
        case TCopyOutcome::CheckFailed:
            FailCopy(item, target, Ansi("コピーした内容がコピー元と一致しません。"));
            return TStep::Stop;
        case TCopyOutcome::ReadFailed:
        case TCopyOutcome::WriteFailed:
        case TCopyOutcome::RenameFailed:
            FailCopy(item, target, ErrorReason(result.error));
            return TStep::Stop;
        }
    }
    FailCopy(item, target, ErrorReason(EEXIST));
    return TStep::Stop;
}

AnsiString NamesNothing(const AnsiString& path)
{
    return Quoted(path) + Ansi(" は、どのドライブのファイルも指していません。");
}

void RunCopy(const SHFILEOPSTRUCTA& op, TRun& run)
{
    const std::vector<AnsiString> from = SplitJoinedFileList(op.pFrom);
    const std::vector<AnsiString> to = SplitJoinedFileList(op.pTo);
    if (from.empty())
        return;
    const bool multi = run.Has(FOF_MULTIDESTFILES);
    if (multi && to.size() != from.size()) {
        run.Fail(Ansi("コピー元とコピー先のファイルの数が一致しません。"));
        return;
    }
    if (!multi && to.size() != 1) {
        run.Fail(Ansi("コピー先には、フォルダまたはファイルを 1 つだけ指定してください。"));
        return;
    }

    // Everything is checked before anything is written.
    TTargetNames names;
    std::vector<TCopyItem> items;
    for (std::size_t i = 0; i < from.size(); ++i) {
        TCopyItem item;
        item.sourceWindows = from[i];
        auto host = winpath::ToHostPath(from[i]);
        if (!host) {
            run.Fail(NamesNothing(from[i]));
            return;
        }
        item.sourceHost = *host;
        if (::stat(item.sourceHost.c_str(), &item.sourceStat) != 0) {
            run.Fail(Ansi("ファイル ") + Quoted(from[i]) + Ansi(" が見つかりません。"));
            return;
        }
        if (S_ISDIR(item.sourceStat.st_mode)) {
            if (run.Has(FOF_FILESONLY))
                continue;
            run.Fail(Ansi("フォルダ ") + Quoted(from[i]) +
                     Ansi(" はコピーできません。コピーできるのはファイルだけです。"));
            return;
        }
        if (!S_ISREG(item.sourceStat.st_mode)) {
            run.Fail(Quoted(from[i]) + Ansi(" は通常のファイルではないため、コピーできません。"));
            return;
        }
        if (::access(item.sourceHost.c_str(), R_OK) != 0) {
            run.Fail(Ansi("ファイル ") + Quoted(from[i]) + Ansi(" を読み取れません。") + ErrorReason(errno));
            return;
        }

        const AnsiString& destination = multi ? to[i] : to.front();
        const auto destinationHost = names.Resolve(destination);
        if (!destinationHost) {
            run.Fail(NamesNothing(destination));
            return;
        }
        struct stat st {};
        const bool isFolder = ::stat(destinationHost->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        // Into the destination folder under the source's name, or under the
        // destination's own name when it names one file.
        const bool intoFolder = EndsWithDelimiter(destination) || isFolder || (!multi && from.size() > 1);
        item.targetWindows = intoFolder ? AdjustTrailingDelimiter(destination, true, '\\') +
                                              DiskNameOf(item.sourceHost, from[i])
                                        : destination;
        items.push_back(std::move(item));
    }
    if (items.empty())
        return;

    TProgress progress(run, op.lpszProgressTitle, items.size());
    TCopy copy(run, names);
    for (const TCopyItem& item : items) {
        if (!progress.Step(item.sourceWindows)) {
            run.aborted = true;
            return;
        }
        if (copy.CopyOne(item) == TStep::Stop)
            return;
    }
}

// ---------------------------------------------------------------------------
// The delete

struct TDeleteItem {
    AnsiString windows;
    std::string host;
    bool folder = false;
};

bool IsDriveRoot(const std::string& host)
{
    if (host == "/")
        return true;
    for (const auto& root : winpath::Drives().roots)
        if (root && *root == host)
            return true;
    return false;
}

bool RemoveForGood(const TDeleteItem& item, int& error)
{
    if (item.folder) {
        std::error_code ec;
        std::filesystem::remove_all(item.host, ec);
        error = ec.value();
        return !ec;
    }
    if (::unlink(item.host.c_str()) == 0)
        return true;
    error = errno;
    return false;
}

void RunDelete(const SHFILEOPSTRUCTA& op, TRun& run)
{
    const std::vector<AnsiString> from = SplitJoinedFileList(op.pFrom);
    std::vector<TDeleteItem> items;
    for (const AnsiString& path : from) {
        auto host = winpath::ToHostPath(path);
        if (!host) {
            run.Fail(NamesNothing(path));
            return;
        }
        struct stat st {};
        if (::lstat(host->c_str(), &st) != 0) {
            run.Fail(Ansi("ファイル ") + Quoted(path) + Ansi(" が見つかりません。"));
            return;
        }
        if (S_ISDIR(st.st_mode) && run.Has(FOF_FILESONLY))
            continue;
        // Z: is the whole file system: a drive is never deleted as a folder.
        if (S_ISDIR(st.st_mode) && IsDriveRoot(*host)) {
            run.Fail(Ansi("ドライブ ") + Quoted(path) + Ansi(" は削除できません。"));
            return;
        }
        items.push_back({path, *host, S_ISDIR(st.st_mode)});
    }
    if (items.empty())
        return;

    TProgress progress(run, op.lpszProgressTitle, items.size());
    for (const TDeleteItem& item : items) {
        if (!progress.Step(item.windows)) {
            run.aborted = true;
            return;
        }
        const auto cannotDelete = [&] { return Ansi("ファイル ") + Quoted(item.windows) + Ansi(" を削除できません。"); };
        struct stat folder {};
        if (::stat(hostfile::FolderOf(item.host).c_str(), &folder) == 0 && IsReadOnlyFolder(folder)) {
            run.Fail(cannotDelete() + Ansi("読み取り専用のフォルダにあります。"));
            return;
        }
        int error = 0;
        if (run.Has(FOF_ALLOWUNDO)) {
            if (trash::MoveToTrash(item.host))
                continue;
            struct stat st {};
            if (::lstat(item.host.c_str(), &st) != 0) {
                run.Fail(cannotDelete() + ErrorReason(errno));
                return;
            }
            // It cannot go to the trash: gone for good only on the user's
            // own Yes to this file, never on FOF_NOCONFIRMATION.
            if (!Dialogs().ConfirmDeleteForGood(run.owner, item.windows)) {
                run.aborted = true;
                continue;
            }
        }
        if (!RemoveForGood(item, error)) {
            run.Fail(cannotDelete() + ErrorReason(error));
            return;
        }
    }
}

} // namespace

int SHFileOperationA(SHFILEOPSTRUCTA* operation)
{
    if (!operation)
        return EINVAL;
    SHFILEOPSTRUCTA& op = *operation;
    op.fAnyOperationsAborted = 0;
    op.hNameMappings = nullptr;
    bool aborted = true;
    try {
        if (op.wFunc == FO_COPY) {
            TRun run(op, Ansi("ファイルのコピー"));
            RunCopy(op, run);
            aborted = run.aborted;
        } else if (op.wFunc == FO_DELETE) {
            TRun run(op, Ansi("ファイルの削除"));
            RunDelete(op, run);
            aborted = run.aborted;
        }
    } catch (const std::exception&) {
        // Whatever had been done stays done; the rest was not.
        aborted = true;
    }
    op.fAnyOperationsAborted = aborted ? 1 : 0;
    return aborted ? 1 : 0;
}
