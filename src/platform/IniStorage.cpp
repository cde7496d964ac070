#include "platform/IniStorage.h"

#include "platform/PathResolver.h"
#include "platform/SysUtils.h"

#include <chrono>
#include <mutex>
#include <unordered_map>

namespace inistore {

namespace {

// ---------------------------------------------------------------------------
// Error texts

const AnsiString& WriteErrorSuffix()
{
    static const AnsiString text = Ansi(" に書き込めません");
    return text;
}

// ---------------------------------------------------------------------------
// Parsed files kept for reuse


// Enough for every project file of a large installation, which the
// project manager reads again after each change of the list.
constexpr std::size_t kMaxKeptFiles = 4096;
constexpr std::size_t kMaxKeptBytes = 64u << 20;

class TParsedFiles {
public:
    using TDoc = std::shared_ptr<const ini::TDocument>;

    // The kept parse of the file, when its status alone proves it current.
    TDoc CurrentByStatus(const THostPath& path, const TFileIdentity& id)
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(path);
        if (it == entries_.end() || !it->second.settled || !(it->second.id == id))
            return nullptr;
        it->second.lastUse = ++clock_;
        return it->second.doc;
    }

    // The kept parse of the file when it holds exactly these bytes.
    TDoc SameBytes(const THostPath& path, const TFileIdentity& id, std::string_view bytes)
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(path);
        if (it == entries_.end() || !(it->second.id == id) || it->second.doc->Bytes() != bytes)
            return nullptr;
        return it->second.doc;
    }

    void Keep(const THostPath& path, const TFileIdentity& id, bool settled, TDoc doc)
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

    void Forget(const THostPath& path)
    {
        std::lock_guard lock(mutex_);
        EraseLocked(path);
    }

private:
    struct TEntry {
        TFileIdentity id;
        bool settled = false;
        TDoc doc;
        std::uint64_t lastUse = 0;
    };

    void EraseLocked(const THostPath& path)
    {
        const auto it = entries_.find(path);
        if (it == entries_.end())
            return;
        bytes_ -= it->second.doc->Bytes().size();
        entries_.erase(it);
    }

    std::mutex mutex_;
    std::unordered_map<THostPath, TEntry> entries_;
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
bool Settled(const THostPath& path, const TFileIdentity& id, std::int64_t readStartNs)
{
    const std::int64_t age = readStartNs - std::max(id.modifiedNs, id.changedNs);
    const std::int64_t coarse = SettleSetting().count();
    if (age >= coarse)
        return true;
    if (age < std::min<std::int64_t>(coarse, 50'000'000))
        return false;
    const auto fine = hostfile::KeepsFineTimes(path);
    return fine && *fine;
}

} // namespace

std::chrono::nanoseconds& SettleSetting()
{
    static std::chrono::nanoseconds settle {2'000'000'000};   // covers FAT's 2-second times
    return settle;
}

[[noreturn]] void RaiseWriteError(const AnsiString& fileName)
{
    throw EIniFileException(fileName + WriteErrorSuffix());
}

// The content of a regular file, as a snapshot.
TSnapshot LoadRegular(const THostPath& path, const TFileIdentity& seen)
{
    if (auto doc = ParsedFiles().CurrentByStatus(path, seen))
        return TSnapshot(std::move(doc));

    const std::int64_t readStart = hostfile::FileClockNowNs();
    auto file = hostfile::ReadWholeFile(path, kMaxReadBytes);
    if (!file)
        return {};
    if (file->bytes.size() > kMaxParsedBytes) {
        ParsedFiles().Forget(path);
        return TSnapshot(std::move(file->bytes));
    }

    const TFileIdentity id = file->status.identity;
    // Bytes that changed while they were read may not match the status:
    // use them this once but keep nothing.
    const bool whole = file->bytes.size() == file->status.Size();
    auto doc = ParsedFiles().SameBytes(path, id, file->bytes);
    if (!doc)
        doc = std::make_shared<const ini::TDocument>(std::move(file->bytes));
    if (whole)
        ParsedFiles().Keep(path, id, Settled(path, id, readStart), doc);
    return TSnapshot(std::move(doc));
}

TSnapshot LoadHost(const THostPath& path)
{
    const auto status = hostfile::StatusOf(path);
    if (!status || status->kind != hostfile::TFileKind::File) {
        ParsedFiles().Forget(path);
        return {};
    }
    return LoadRegular(path, status->identity).Existing();
}

TSnapshot Load(const AnsiString& fileName)
{
    const auto path = winpath::HostPathOf(fileName);
    return path ? LoadHost(*path) : TSnapshot();
}

void Forget(const THostPath& path)
{
    ParsedFiles().Forget(path);
}

// After a write the next read need not parse what was just written.
void KeepWritten(const THostPath& path, TReplaced&& written)
{
    if (!written.bytes) {
        ParsedFiles().Forget(path);
        return;
    }
    auto doc = std::make_shared<const ini::TDocument>(std::move(*written.bytes));
    ParsedFiles().Keep(path, written.id, Settled(path, written.id, hostfile::FileClockNowNs()), std::move(doc));
}

AnsiString Normalized(const AnsiString& name)
{
    return AnsiString(ini::NormalizeName(name));
}

// The text forms of the values that a write takes.
AnsiString IntegerText(int value)
{
    return std::to_string(value);
}

AnsiString BoolText(bool value)
{
    return value ? "1" : "0";
}

AnsiString DateTimeText(TDateTime value)
{
    return FloatToStr(value);
}

TEntryWrite CheckedWrite(const AnsiString& fileName, const AnsiString& section, const AnsiString& key,
                         const AnsiString& value)
{
    // A zero byte would cut the name short, so it is refused rather than
    // taken the way a read takes it.
    const bool hasNul = section.find('\0') != AnsiString::npos || key.find('\0') != AnsiString::npos;
    TEntryWrite write {Normalized(section), Normalized(key), value, {}};
    if (hasNul || !ini::CanWriteEntry(write.section, write.key, value))
        RaiseWriteError(fileName);
    write.encoded = ini::EncodeValue(value);
    return write;
}

} // namespace inistore
