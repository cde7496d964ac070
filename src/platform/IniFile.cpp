#include "platform/IniFile.h"
#include "platform/TextFile.h"

#include "platform/HostFile.h"
#include "platform/IniParse.h"
#include "platform/WinPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace {

using hostfile::FolderOf;
using hostfile::NameOf;
using hostfile::TFd;

// ---------------------------------------------------------------------------
// Error texts

const AnsiString& WriteErrorSuffix()
{
    static const AnsiString text = Ansi(" に書き込めません");
    return text;
}

[[noreturn]] void RaiseWriteError(const AnsiString& fileName)
{
    throw EIniFileException(fileName + WriteErrorSuffix());
}

AnsiString SystemErrorText(int err)
{
    const std::string text = std::generic_category().message(err);
    if (auto ansi = Utf8ToAnsi(text))
        return *ansi;
    AnsiString ascii;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x80)
            ascii += c;
    return ascii;
}

[[noreturn]] void RaiseCreateError(const AnsiString& fileName, int err)
{
    static const AnsiString head = Ansi("ファイル \"");
    static const AnsiString middle = Ansi("\". ");
    static const AnsiString tail = Ansi(" を作成できません");
    throw EFCreateError(head + fileName + middle + SystemErrorText(err) + tail);
}

// ---------------------------------------------------------------------------
// Files

// What decides whether a kept parse still stands for the file. The change
// time is here too: it moves with every change of content and, unlike the
// modification time, cannot be set back.
struct TFileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
    bool operator==(const TFileId&) const = default;
};

std::int64_t Nanoseconds(const timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

TFileId IdOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

std::int64_t RealTimeNs()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// Files beyond this are not read at all; reads give their defaults.
constexpr std::uint64_t kMaxReadBytes = 1ull << 30;

struct TFileBytes {
    std::string bytes;
    struct stat st {};
};

// The whole of a regular file; errno is set when it gives nothing. O_NONBLOCK
// keeps a FIFO put in the file's place from stalling the program.
std::optional<TFileBytes> ReadRegularFile(const std::string& path)
{
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid())
        return std::nullopt;
    TFileBytes file;
    if (::fstat(fd.Get(), &file.st) != 0)
        return std::nullopt;
    if (!S_ISREG(file.st.st_mode)) {
        errno = S_ISDIR(file.st.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(file.st.st_size) > kMaxReadBytes) {
        errno = EFBIG;
        return std::nullopt;
    }
    file.bytes.resize(static_cast<std::size_t>(file.st.st_size));
    std::size_t used = 0;
    for (;;) {
        if (used == file.bytes.size()) {
            if (file.bytes.size() >= kMaxReadBytes) {
                errno = EFBIG;
                return std::nullopt;
            }
            file.bytes.resize(std::max<std::size_t>(file.bytes.size() * 2, 4096));   // it grew meanwhile
        }
        const ssize_t n = ::read(fd.Get(), file.bytes.data() + used, file.bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    file.bytes.resize(used);
    return file;
}

// ---------------------------------------------------------------------------
// Parsed files kept for reuse

std::atomic<std::int64_t> settleNs {2'000'000'000};   // covers FAT's 2-second times

// Files up to this size are kept parsed; larger ones are scanned per read,
// which needs no memory beyond their bytes.
constexpr std::size_t kMaxParsedBytes = 2u << 20;
// Enough for every project file of a large installation, which the
// project manager reads again after each change of the list.
constexpr std::size_t kMaxKeptFiles = 4096;
constexpr std::size_t kMaxKeptBytes = 64u << 20;

class TParsedFiles {
public:
    using TDoc = std::shared_ptr<const ini::TDocument>;

    // The kept parse of the file, when its status alone proves it current.
    TDoc CurrentByStatus(const std::string& path, const TFileId& id)
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(path);
        if (it == entries_.end() || !it->second.settled || !(it->second.id == id))
            return nullptr;
        it->second.lastUse = ++clock_;
        return it->second.doc;
    }

    // The kept parse of the file when it holds exactly these bytes.
    TDoc SameBytes(const std::string& path, const TFileId& id, std::string_view bytes)
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(path);
        if (it == entries_.end() || !(it->second.id == id) || it->second.doc->Bytes() != bytes)
            return nullptr;
        return it->second.doc;
    }

    void Keep(const std::string& path, const TFileId& id, bool settled, TDoc doc)
    {
        std::lock_guard lock(mutex_);
        EraseLocked(path);
        const std::size_t size = doc->Bytes().size();
        while (!entries_.empty() && (entries_.size() >= kMaxKeptFiles || bytes_ + size > kMaxKeptBytes)) {
            const auto older = [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; };
            EraseLocked(std::min_element(entries_.begin(), entries_.end(), older)->first);
        }
        bytes_ += size;
        entries_[path] = TEntry {id, settled, std::move(doc), ++clock_};
    }

    void Forget(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        EraseLocked(path);
    }

private:
    struct TEntry {
        TFileId id;
        bool settled = false;
        TDoc doc;
        std::uint64_t lastUse = 0;
    };

    void EraseLocked(const std::string& path)
    {
        const auto it = entries_.find(path);
        if (it == entries_.end())
            return;
        bytes_ -= it->second.doc->Bytes().size();
        entries_.erase(it);
    }

    std::mutex mutex_;
    std::unordered_map<std::string, TEntry> entries_;
    std::size_t bytes_ = 0;
    std::uint64_t clock_ = 0;
};

TParsedFiles& ParsedFiles()
{
    static TParsedFiles files;
    return files;
}

// Whether nothing can change the file any more without changing its status:
// a change within the timestamp granularity of its last one could keep the
// same times, so a parse of a file changed that recently is checked
// against its bytes before it is used again. The granularity is a clock
// tick (a few milliseconds) on most file systems and two seconds on FAT.
bool Settled(const std::string& path, const TFileId& id, std::int64_t readStartNs)
{
    const std::int64_t age = readStartNs - std::max(id.mtimeNs, id.ctimeNs);
    const std::int64_t coarse = settleNs.load();
    if (age >= coarse)
        return true;
    if (age < std::min<std::int64_t>(coarse, 50'000'000))
        return false;
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0)
        return false;
    constexpr long kMsdosMagic = 0x4d44;
    constexpr long kExfatMagic = 0x2011BAB0;
    return fs.f_type != kMsdosMagic && fs.f_type != kExfatMagic;
}

// The file's content as one read sees it: a kept parse, the bytes of a
// large file, or nothing (defaults all round).
class TSnapshot {
public:
    TSnapshot() = default;
    explicit TSnapshot(TParsedFiles::TDoc doc) : doc_(std::move(doc)) {}
    explicit TSnapshot(std::string largeText) : large_(true), text_(std::move(largeText)) {}

    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const
    {
        if (doc_)
            return doc_->Find(section, key);
        if (large_)
            return ini::FindIn(text_, section, key);
        return std::nullopt;
    }

    std::vector<std::string_view> ListKeys(std::string_view section) const
    {
        if (doc_)
            return doc_->ListKeys(section);
        if (large_)
            return ini::ListKeysIn(text_, section);
        return {};
    }

    std::vector<ini::TListedEntry> ListEntries(std::string_view section) const
    {
        if (large_)
            return ini::ListEntriesIn(text_, section);
        std::vector<ini::TListedEntry> entries;
        for (std::string_view k : ListKeys(section))
            entries.push_back({k, Find(section, ini::NormalizeName(k))});
        return entries;
    }

    bool KeyListed(std::string_view section, std::string_view key) const
    {
        if (doc_)
            return doc_->KeyListed(section, key);
        const auto keys = ListKeys(section);
        return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return SameTextAnsi(k, key); });
    }

    const ini::TDocument* Document() const { return doc_.get(); }

private:
    TParsedFiles::TDoc doc_;
    bool large_ = false;
    std::string text_;
};

TSnapshot Load(const AnsiString& fileName)
{
    const auto path = winpath::ToHostPath(fileName);
    if (!path)
        return {};
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        ParsedFiles().Forget(*path);
        return {};
    }
    if (auto doc = ParsedFiles().CurrentByStatus(*path, IdOf(st)))
        return TSnapshot(std::move(doc));

    const std::int64_t readStart = RealTimeNs();
    auto file = ReadRegularFile(*path);
    if (!file)
        return {};
    if (file->bytes.size() > kMaxParsedBytes) {
        ParsedFiles().Forget(*path);
        return TSnapshot(std::move(file->bytes));
    }

    const TFileId id = IdOf(file->st);
    // Bytes that changed while they were read may not match the status:
    // use them this once but keep nothing.
    const bool whole = file->bytes.size() == static_cast<std::size_t>(file->st.st_size);
    auto doc = ParsedFiles().SameBytes(*path, id, file->bytes);
    if (!doc)
        doc = std::make_shared<const ini::TDocument>(std::move(file->bytes));
    if (whole)
        ParsedFiles().Keep(*path, id, Settled(*path, id, readStart), doc);
    return TSnapshot(std::move(doc));
}

// ---------------------------------------------------------------------------
// Atomic replacement

// The file that a write replaces: a symbolic link's final target, so the
// link itself stays. Gives errno on failure.
std::optional<std::string> FollowLinks(std::string path, int& err)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            err = errno;
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(n));
        if (target.empty() || target[0] != '/') {
            const std::string folder = FolderOf(path);
            target = (folder == "/" ? "" : folder) + "/" + target;
        }
        path = std::move(target);
    }
    err = ELOOP;
    return std::nullopt;
}

std::string RandomSuffix()
{
    static std::mutex mutex;
    static std::mt19937_64 engine {std::random_device {}() ^ (static_cast<std::uint64_t>(::getpid()) << 32)};
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::lock_guard lock(mutex);
    std::string s(6, '\0');
    for (char& c : s)
        c = kChars[engine() % (sizeof(kChars) - 1)];
    return s;
}

// A new, empty file beside target whose name no settings file can have.
// Created with 0666 so that the umask decides, as for any new file.
int CreateTempBeside(const std::string& target, std::string& tempPath)
{
    constexpr std::size_t kNameMax = 255;
    static const std::string kTag = ".pelmor-tmp-";
    std::string base = NameOf(target);
    const std::size_t room = kNameMax - 1 - kTag.size() - 6;
    if (base.size() > room)
        base.resize(room);
    const std::string folder = FolderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = (folder == "/" ? "" : folder) + "/." + base + kTag + RandomSuffix();
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool NobodyMayWrite(const struct stat& st)
{
    return (st.st_mode & 0222) == 0;
}

// A file's new content: what it keeps before the change, the new bytes,
// and what it keeps after them.
struct TNewContent {
    std::string_view before;
    std::string insert;
    std::string_view after;
};

// What a replacement wrote, when it is small enough to keep parsed.
struct TReplaced {
    std::optional<std::string> bytes;
    TFileId id;
};

// Replaces the file at path with the content that make() gives from the
// current one (nullopt: there is none yet), through a temporary file renamed
// over it; the old file stays untouched on failure. readOld: the new content
// depends on the old one. Returns errno on failure.
template <typename Make>
int ReplaceFile(const std::string& path, bool readOld, Make&& make, TReplaced& done)
{
    int err = 0;
    const auto target = FollowLinks(path, err);
    if (!target)
        return err;

    struct stat old {};
    bool exists = false;
    if (::stat(target->c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        // Read-only as the file's attribute would make it, whoever asks.
        if (NobodyMayWrite(old))
            return EACCES;
        exists = true;
    } else if (errno != ENOENT) {
        return errno;
    }

    struct stat folder {};
    if (::stat(FolderOf(*target).c_str(), &folder) != 0)
        return errno;
    if (!S_ISDIR(folder.st_mode))
        return ENOTDIR;
    if (NobodyMayWrite(folder))
        return EACCES;

    std::string oldBytes;
    if (exists && readOld) {
        auto file = ReadRegularFile(*target);
        if (!file)
            return errno;
        oldBytes = std::move(file->bytes);
    }
    const auto content = make(exists ? std::optional<std::string_view>(oldBytes) : std::nullopt);

    std::string tempPath;
    TFd fd(CreateTempBeside(*target, tempPath));
    if (!fd.Valid())
        return errno;
    const auto fail = [&](int e) {
        fd.Close();
        ::unlink(tempPath.c_str());
        return e;
    };
    if (!WriteAll(fd.Get(), content.before) || !WriteAll(fd.Get(), content.insert) ||
        !WriteAll(fd.Get(), content.after))
        return fail(errno);
    if (exists) {
        // Owner first: a change of owner clears the set-id bits.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(fd.Get(), old.st_uid, old.st_gid);
        }
        if (::fchmod(fd.Get(), old.st_mode & 07777) != 0)
            return fail(errno);
    }
    // No flush to disk per write: the rename replaces the file as a whole,
    // so a program that dies at any moment leaves the old content or the
    // new, and the file system writes a file renamed over another before
    // the rename itself (ext4's auto_da_alloc). A flush costs some 10 ms
    // here, a thousand times over when a migration registers its projects.
    if (::rename(tempPath.c_str(), target->c_str()) != 0)
        return fail(errno);

    struct stat now {};
    const bool haveStatus = ::fstat(fd.Get(), &now) == 0;
    fd.Close();

    const std::size_t size = content.before.size() + content.insert.size() + content.after.size();
    if (haveStatus && size <= kMaxParsedBytes) {
        done.bytes.emplace();
        done.bytes->reserve(size);
        done.bytes->append(content.before).append(content.insert).append(content.after);
        done.id = IdOf(now);
    }
    return 0;
}

// After a write the next read need not parse what was just written.
void KeepWritten(const std::string& path, TReplaced&& written)
{
    if (!written.bytes) {
        ParsedFiles().Forget(path);
        return;
    }
    auto doc = std::make_shared<const ini::TDocument>(std::move(*written.bytes));
    ParsedFiles().Keep(path, written.id, Settled(path, written.id, RealTimeNs()), std::move(doc));
}

AnsiString Normalized(const AnsiString& name)
{
    return AnsiString(ini::NormalizeName(name));
}

} // namespace

// ---------------------------------------------------------------------------

TIniFile::TIniFile(const AnsiString& fileName) : fileName_(fileName) {}

struct TIniView::TContent {
    TSnapshot file;
};

TIniView TIniFile::View() const
{
    return TIniView(std::make_shared<const TIniView::TContent>(TIniView::TContent {Load(fileName_)}));
}

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& key, const AnsiString& def) const
{
    return View().ReadString(section, key, def);
}

int TIniFile::ReadInteger(const AnsiString& section, const AnsiString& key, int def) const
{
    return View().ReadInteger(section, key, def);
}

bool TIniFile::ReadBool(const AnsiString& section, const AnsiString& key, bool def) const
{
    return View().ReadBool(section, key, def);
}

TDateTime TIniFile::ReadDateTime(const AnsiString& section, const AnsiString& key, TDateTime def) const
{
    return View().ReadDateTime(section, key, def);
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& key, const AnsiString& value)
{
    // A zero byte would cut the name short, so it is refused rather than
    // taken the way a read takes it.
    const bool hasNul = section.find('\0') != AnsiString::npos || key.find('\0') != AnsiString::npos;
    const AnsiString sectionName = Normalized(section);
    const AnsiString keyName = Normalized(key);
    if (hasNul || !ini::CanWriteEntry(sectionName, keyName, value))
        RaiseWriteError(fileName_);
    const auto path = winpath::ToHostPath(fileName_);
    if (!path)
        RaiseWriteError(fileName_);

    const std::string encoded = ini::EncodeValue(value);
    TReplaced written;
    const int err = ReplaceFile(*path, true, [&](std::optional<std::string_view> old) {
        const std::string_view text = old.value_or(std::string_view());
        ini::TEdit edit = ini::PlanWrite(text, sectionName, keyName, encoded);
        return TNewContent {text.substr(0, edit.pos), std::move(edit.insert), text.substr(edit.pos + edit.length)};
    }, written);
    if (err != 0)
        RaiseWriteError(fileName_);
    KeepWritten(*path, std::move(written));
}

void TIniFile::WriteInteger(const AnsiString& section, const AnsiString& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const AnsiString& section, const AnsiString& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteDateTime(const AnsiString& section, const AnsiString& key, TDateTime value)
{
    WriteString(section, key, FloatToStr(value));
}

void TIniFile::ReadSection(const AnsiString& section, std::vector<AnsiString>& keys) const
{
    View().ReadSection(section, keys);
}

void TIniFile::ReadSectionValues(const AnsiString& section, std::vector<AnsiString>& entries) const
{
    View().ReadSectionValues(section, entries);
}

bool TIniFile::ValueExists(const AnsiString& section, const AnsiString& key) const
{
    return View().ValueExists(section, key);
}

// ---------------------------------------------------------------------------

TIniView::TIniView(std::shared_ptr<const TContent> content) : content_(std::move(content)) {}

AnsiString TIniView::ReadString(const AnsiString& section, const AnsiString& key, const AnsiString& def) const
{
    const auto value = content_->file.Find(ini::NormalizeName(section), ini::NormalizeName(key));
    if (!value)
        return def;
    return AnsiString(value->substr(0, ini::kValueLimit));
}

int TIniView::ReadInteger(const AnsiString& section, const AnsiString& key, int def) const
{
    return TextToInt(ReadString(section, key, AnsiString())).value_or(def);
}

bool TIniView::ReadBool(const AnsiString& section, const AnsiString& key, bool def) const
{
    const auto value = TextToInt(ReadString(section, key, AnsiString()));
    return value ? *value != 0 : def;
}

TDateTime TIniView::ReadDateTime(const AnsiString& section, const AnsiString& key, TDateTime def) const
{
    return TextToFloat(ReadString(section, key, AnsiString())).value_or(def);
}

void TIniView::ReadSection(const AnsiString& section, std::vector<AnsiString>& keys) const
{
    keys.clear();
    for (std::string_view k : content_->file.ListKeys(ini::NormalizeName(section)))
        keys.emplace_back(k);
}

void TIniView::ReadSectionValues(const AnsiString& section, std::vector<AnsiString>& entries) const
{
    entries.clear();
    for (const ini::TListedEntry& listed : content_->file.ListEntries(ini::NormalizeName(section))) {
        AnsiString entry(listed.key);
        entry += '=';
        if (listed.value)
            entry.append(listed.value->substr(0, ini::kValueLimit));
        entries.push_back(std::move(entry));
    }
}

bool TIniView::SameContent(const TIniView& other) const
{
    const ini::TDocument* doc = content_->file.Document();
    return doc != nullptr && doc == other.content_->file.Document();
}

bool TIniView::ValueExists(const AnsiString& section, const AnsiString& key) const
{
    return content_->file.KeyListed(ini::NormalizeName(section), ini::NormalizeName(key));
}

void SaveFileContents(const AnsiString& fileName, std::string_view first, std::string_view second)
{
    const auto path = winpath::ToHostPath(fileName);
    if (!path)
        RaiseCreateError(fileName, ENOENT);
    TReplaced written;
    const int err = ReplaceFile(*path, false, [&](std::optional<std::string_view>) {
        return TNewContent {first, std::string(second), {}};
    }, written);
    if (err != 0)
        RaiseCreateError(fileName, err);
    KeepWritten(*path, std::move(written));
}

void SaveCommentHeader(const AnsiString& fileName, const AnsiString& header)
{
    SaveFileContents(fileName, header, "\r\n");
}

namespace inifile_testing {

void SetSettleTime(std::chrono::nanoseconds settle)
{
    settleNs.store(settle.count());
}

std::chrono::nanoseconds SettleTime()
{
    return std::chrono::nanoseconds(settleNs.load());
}

} // namespace inifile_testing
