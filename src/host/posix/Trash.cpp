#include "host/Trash.h"

#include "host/HostAccount.h"
#include "host/HostFile.h"
#include "host/posix/Calls.h"
#include "host/posix/Posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

// The freedesktop.org trash, written here rather than through GIO's
// g_file_trash: GIO moves the file even when writing its record failed, and
// does not say under which name the file went, so a file left without a
// record could be neither found nor put back. Here the record comes first,
// under a name reserved by creating it, and every step is checked.

namespace trash {

namespace {

using hostfile::LastError;
using hostfile::TError;
using hostfile::THostPath;
using hostfile::TResult;
using hostfile::TStatus;

THostPath DataHome()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return THostPath(xdg);
    return hostfile::HomeFolder().Join(".local/share");
}

// The device of a path, or of its nearest existing folder.
dev_t DeviceOf(THostPath path)
{
    struct stat st {};
    while (::stat(path.CStr(), &st) != 0) {
        THostPath parent = path.Folder();
        if (parent == path)
            return 0;
        path = std::move(parent);
    }
    return st.st_dev;
}

// The top folder of the file system that holds an entry of folder, which
// is a real path (no link in it): walking up the text of a path that runs
// through a link would climb the folders of another file system.
THostPath TopFolderOf(THostPath folder, dev_t device)
{
    while (!folder.IsRoot()) {
        THostPath parent = folder.Folder();
        struct stat st {};
        if (::stat(parent.CStr(), &st) != 0 || st.st_dev != device)
            break;
        folder = std::move(parent);
    }
    return folder;
}

// A trash folder of our own: a real folder, not a link, and ours.
TStatus CheckOwnFolder(const THostPath& folder)
{
    struct stat st {};
    if (::lstat(folder.CStr(), &st) != 0)
        return LastError(folder);
    if (!S_ISDIR(st.st_mode))
        return TError {ENOTDIR, folder};
    if (st.st_uid != ::geteuid())
        return TError {EPERM, folder};
    return {};
}

TStatus MakeTrashFolders(const THostPath& root)
{
    for (const char* sub : {"files", "info"})
        if (auto made = hostfile::MakeFolders(root.Join(sub), 0700); !made)
            return made;
    return {};
}

struct TTrashFolder {
    THostPath root;      // holds files/ and info/
    THostPath topdir;    // empty for the home trash, whose records hold absolute paths
    std::string named;   // the entry as its record names it: absolute, or below topdir
};

// Where an entry really is: its folder with every link resolved.
TResult<THostPath> RealPathOf(const THostPath& path)
{
    const auto folder = hostfile::RealPath(path.Folder());
    if (!folder)
        return folder.Error();
    return folder->Join(path.Name());
}

// The trash that takes an entry: the home trash when it is on the entry's
// file system, otherwise the trash at the top of that file system, so that
// the entry only changes its name and never has to be copied.
TResult<TTrashFolder> TrashFor(const THostPath& path, dev_t device)
{
    const THostPath home = DataHome().Join("Trash");
    if (DeviceOf(home) == device) {
        if (auto made = MakeTrashFolders(home); !made)
            return made.Error();
        return TTrashFolder {home, {}, path.Text()};
    }
    const auto real = RealPathOf(path);
    if (!real)
        return real.Error();
    const THostPath top = TopFolderOf(real->Folder(), device);
    const std::string named = real->Text().substr(top.IsRoot() ? 1 : top.Text().size() + 1);
    const std::string uid = std::to_string(::geteuid());
    // A trash the administrator made for everyone: sticky, not a link.
    const THostPath shared = top.Join(".Trash");
    struct stat st {};
    if (::lstat(shared.CStr(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0) {
        const THostPath root = shared.Join(uid);
        if (hostfile::MakeFolders(root, 0700) && CheckOwnFolder(root) && MakeTrashFolders(root))
            return TTrashFolder {root, top, named};
    }
    const THostPath root = top.Join(".Trash-" + uid);
    if (::lstat(root.CStr(), &st) != 0 && hostfile::sys::Mkdir(root.CStr(), 0700) != 0 && errno != EEXIST)
        return LastError(root);
    if (auto own = CheckOwnFolder(root); !own)
        return own.Error();
    if (auto made = MakeTrashFolders(root); !made)
        return made.Error();
    return TTrashFolder {root, top, named};
}

// The Path value of a record: every byte but the unreserved ones and "/"
// percent-escaped, as in a URL.
std::string Escaped(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string DeletionDate()
{
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The n-th name to try for an entry in the trash: "a.prj", "a.2.prj",
// "a.3.prj", ... short enough to take ".trashinfo" after it.
std::string TrashName(const std::string& whole, int n)
{
    const std::string name = hostfile::CutName(whole, 255 - sizeof(".trashinfo") - 8);
    if (n == 1)
        return name;
    const std::size_t dot = name.find_last_of('.');
    const std::string number = "." + std::to_string(n);
    if (dot == std::string::npos || dot == 0)
        return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}

struct TEntry {
    THostPath original;
    THostPath record;      // info/<name>.trashinfo
    THostPath place;       // files/<name>
    enum { Prepared, Moved, Dropped } state = Prepared;
};

} // namespace

struct TTrashBatch::TEntries {
    std::vector<TEntry> list;
};

TTrashBatch::TTrashBatch() : entries_(std::make_unique<TEntries>()) {}

TTrashBatch::~TTrashBatch()
{
    for (const TEntry& entry : entries_->list)
        if (entry.state == TEntry::Prepared)
            hostfile::sys::Unlink(entry.record.CStr());
}

TResult<std::size_t> TTrashBatch::Prepare(const THostPath& path)
{
    struct stat st {};
    if (::lstat(path.CStr(), &st) != 0)
        return LastError(path);
    auto trash = TrashFor(path, st.st_dev);
    if (!trash)
        return trash.Error();
    const std::string text = "[Trash Info]\nPath=" + Escaped(trash->named) + "\nDeletionDate=" + DeletionDate() + "\n";

    const std::string name = path.Name();
    for (int n = 1; n < 10000; ++n) {
        const std::string candidate = TrashName(name, n);
        TEntry entry {path, trash->root.Join("info").Join(candidate + ".trashinfo"),
                      trash->root.Join("files").Join(candidate)};
        struct stat taken {};
        if (::lstat(entry.place.CStr(), &taken) == 0)
            continue;
        // Creating the record reserves the name.
        hostfile::TFd fd(hostfile::sys::Open(entry.record.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                             0600));
        if (!fd.Valid()) {
            if (errno == EEXIST)
                continue;
            return LastError(entry.record);
        }
        TStatus written = hostfile::WriteAll(fd.Get(), text, entry.record);
        if (written && fd.Close() != 0)
            written = LastError(entry.record);
        if (!written) {
            fd.Close();
            hostfile::sys::Unlink(entry.record.CStr());
            return written.Error();
        }
        entries_->list.push_back(std::move(entry));
        return entries_->list.size() - 1;
    }
    return TError {EEXIST, trash->root};
}

TStatus TTrashBatch::FlushRecords()
{
    std::vector<THostPath> records;
    for (const TEntry& entry : entries_->list)
        if (entry.state == TEntry::Prepared)
            records.push_back(entry.record);
    return hostfile::Flush(records);
}

TStatus TTrashBatch::Move(std::size_t index)
{
    TEntry& entry = entries_->list.at(index);
    if (hostfile::sys::RenameNoReplace(entry.original.CStr(), entry.place.CStr()) != 0) {
        const TError error = LastError(entry.original);
        if (hostfile::sys::Unlink(entry.record.CStr()) == 0)
            entry.state = TEntry::Dropped;
        return error;
    }
    entry.state = TEntry::Moved;
    return {};
}

TStatus TTrashBatch::FlushMoves()
{
    std::vector<THostPath> places;
    for (const TEntry& entry : entries_->list) {
        if (entry.state == TEntry::Moved) {
            places.push_back(entry.place);
            places.push_back(entry.original);
        }
    }
    return hostfile::Flush(places);
}

} // namespace trash
