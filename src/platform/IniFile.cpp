#include "platform/IniFile.h"

#include "host/HostFile.h"
#include "host/HostStatus.h"
#include "platform/IniParse.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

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

// ---------------------------------------------------------------------------
// Files

using hostfile::THostPath;

// What decides whether a kept parse still stands for the file: its
// identity, whose change time moves with every change of content and,
// unlike the modification time, cannot be set back.
using hostfile::TFileIdentity;

// Files beyond this are not read at all; reads give their defaults.
constexpr std::uint64_t kMaxReadBytes = 1ull << 30;

// ---------------------------------------------------------------------------
// Parsed files kept for reuse

std::chrono::nanoseconds settle {2'000'000'000};   // covers FAT's 2-second times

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
    const std::int64_t coarse = settle.count();
    if (age >= coarse)
        return true;
    if (age < std::min<std::int64_t>(coarse, 50'000'000))
        return false;
    const auto fine = hostfile::KeepsFineTimes(path);
    return fine && *fine;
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

    ini::TWholeKeys WholeKeys(std::string_view section) const
    {
        if (doc_)
            return doc_->WholeKeys(section);
        if (large_)
            return ini::WholeKeysIn(text_, section);
        return {};
    }

    const ini::TDocument* Document() const { return doc_.get(); }

    // Whether a file stood under the name when it was looked at, whether
    // it could be read or not.
    bool FileExisted() const { return existed_; }
    TSnapshot&& Existing() &&
    {
        existed_ = true;
        return std::move(*this);
    }

private:
    TParsedFiles::TDoc doc_;
    bool large_ = false;
    std::string text_;
    bool existed_ = false;
};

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

// ---------------------------------------------------------------------------
// Replacing a file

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
    TFileIdentity id;
};

// Replaces the file at path with the pieces that make() gives from its
// current content (nullopt: there is none yet); the old file stays
// untouched on failure. readOld: the new content depends on the old one.
template <typename Make>
hostfile::TStatus ReplaceFile(const THostPath& path, bool readOld, Make&& make, TReplaced* done)
{
    auto target = hostfile::PrepareReplace(path);
    if (!target)
        return target.Error();

    std::string oldBytes;
    if (target->exists && readOld) {
        auto file = hostfile::ReadWholeFile(target->path, kMaxReadBytes);
        if (!file)
            return file.Error();
        oldBytes = std::move(file->bytes);
    }
    const auto content = make(target->exists ? std::optional<std::string_view>(oldBytes) : std::nullopt);
    auto placed = hostfile::ReplaceWith(*target, {content.before, content.insert, content.after});
    if (!placed)
        return placed.Error();

    const std::size_t size = content.before.size() + content.insert.size() + content.after.size();
    if (done && size <= kMaxParsedBytes) {
        done->bytes.emplace();
        done->bytes->reserve(size);
        done->bytes->append(content.before).append(content.insert).append(content.after);
        done->id = placed->identity;
    }
    return {};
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

// An entry as a write puts it into a file, refused with the write error
// when it cannot be stored and read back as given.
struct TEntryWrite {
    AnsiString section;
    AnsiString key;
    AnsiString value;
    std::string encoded;
};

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

bool KeyStoresWhole(const AnsiString& section, const AnsiString& key)
{
    return section.find('\0') == AnsiString::npos && key.find('\0') == AnsiString::npos &&
           Normalized(section) == section && Normalized(key) == key && ini::CanWriteEntry(section, key, "1");
}

std::size_t KeysListedWhole(const std::vector<AnsiString>& keys)
{
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    return ini::KeysDeliveredWhole(views);
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& key, const AnsiString& value)
{
    const TEntryWrite entry = CheckedWrite(fileName_, section, key, value);
    const auto path = winpath::HostPathOf(fileName_);
    if (!path)
        RaiseWriteError(fileName_);

    TReplaced written;
    const auto replaced = ReplaceFile(*path, true, [&](std::optional<std::string_view> old) {
        const std::string_view text = old.value_or(std::string_view());
        ini::TEdit edit = ini::PlanWrite(text, entry.section, entry.key, entry.encoded);
        return TNewContent {text.substr(0, edit.pos), std::move(edit.insert), text.substr(edit.pos + edit.length)};
    }, &written);
    if (!replaced)
        RaiseWriteError(fileName_);
    KeepWritten(*path, std::move(written));
}

void TIniFile::WriteInteger(const AnsiString& section, const AnsiString& key, int value)
{
    WriteString(section, key, IntegerText(value));
}

void TIniFile::WriteBool(const AnsiString& section, const AnsiString& key, bool value)
{
    WriteString(section, key, BoolText(value));
}

void TIniFile::WriteDateTime(const AnsiString& section, const AnsiString& key, TDateTime value)
{
    WriteString(section, key, DateTimeText(value));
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

TSectionKeys TIniView::ReadWholeKeys(const AnsiString& section) const
{
    const ini::TWholeKeys whole = content_->file.WholeKeys(ini::NormalizeName(section));
    TSectionKeys keys;
    keys.keys.assign(whole.keys.begin(), whole.keys.end());
    keys.total = whole.total;
    return keys;
}

bool TIniView::FileExisted() const
{
    return content_->file.FileExisted();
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

TIniView ViewHostFile(const hostfile::THostPath& hostPath)
{
    return TIniView(std::make_shared<const TIniView::TContent>(TIniView::TContent {LoadHost(hostPath)}));
}

// ---------------------------------------------------------------------------

// What a held file holds: its parse (nothing while it is one that is not
// held, too large or unreadable: then every use goes to the file), and the
// status it had when it was read or last written.
struct THeldIniFile::THeld {
    std::optional<THostPath> path;
    std::shared_ptr<ini::TDocument> doc;
    bool exists = false;
    TFileIdentity id;
    bool known = false;   // id says what doc holds
    bool deferred = false;
    bool mayReplace = false;            // found so since the last commit
    std::vector<TEntryWrite> pending;   // made to doc, not yet to the file
};

THeldIniFile::THeldIniFile(const AnsiString& fileName)
    : fileName_(fileName), held_(std::make_shared<THeld>())
{
    held_->path = winpath::HostPathOf(fileName);
}

THeldIniFile::THeldIniFile(const THeldIniFile& other)
    : fileName_(other.fileName_), held_(std::make_shared<THeld>(*other.held_)), reads_(other.reads_)
{
}

THeldIniFile& THeldIniFile::operator=(const THeldIniFile& other)
{
    if (this != &other) {
        fileName_ = other.fileName_;
        held_ = std::make_shared<THeld>(*other.held_);
        reads_ = other.reads_;
    }
    return *this;
}

void THeldIniFile::Refresh()
{
    THeld& held = *held_;
    if (!held.path) {
        held.doc.reset();
        return;
    }
    const auto status = hostfile::StatusOf(*held.path);
    const bool regular = status && status->kind == hostfile::TFileKind::File;
    if (held.known && regular == held.exists && (!regular || status->identity == held.id))
        return;
    ++reads_;
    held.known = true;
    held.exists = regular;
    held.id = regular ? status->identity : TFileIdentity();
    held.doc.reset();
    if (!regular) {
        held.doc = std::make_shared<ini::TDocument>(std::string());
        return;
    }
    auto file = hostfile::ReadWholeFile(*held.path, kMaxReadBytes);
    if (!file || file->bytes.size() > kMaxParsedBytes) {
        held.known = false;   // not held: read where it stands each time, and written there
        for (const TEntryWrite& write : std::exchange(held.pending, {}))
            TIniFile(fileName_).WriteString(write.section, write.key, write.value);
        return;
    }
    // Bytes that changed while they were read are looked at again next time.
    if (file->bytes.size() != file->status.Size() || !(file->status.identity == held.id))
        held.known = false;
    held.doc = std::make_shared<ini::TDocument>(std::move(file->bytes));
    for (const TEntryWrite& write : held.pending)
        held.doc->Write(write.section, write.key, write.encoded);
}

TIniView THeldIniFile::View()
{
    Refresh();
    if (!held_->doc)
        return TIniFile(fileName_).View();
    TSnapshot snapshot(std::shared_ptr<const ini::TDocument>(held_->doc));
    return TIniView(std::make_shared<const TIniView::TContent>(
        TIniView::TContent {held_->exists ? std::move(snapshot).Existing() : std::move(snapshot)}));
}

std::size_t THeldIniFile::ListedKeyCount(const AnsiString& section)
{
    Refresh();
    if (!held_->doc) {
        std::vector<AnsiString> keys;
        TIniFile(fileName_).ReadSection(section, keys);
        return keys.size();
    }
    return held_->doc->ListedKeyCount(ini::NormalizeName(section));
}

std::vector<AnsiString> THeldIniFile::ListedKeysFrom(const AnsiString& section, std::size_t first)
{
    Refresh();
    std::vector<AnsiString> keys;
    if (!held_->doc) {
        TIniFile(fileName_).ReadSection(section, keys);
        keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(std::min(first, keys.size())));
        return keys;
    }
    for (std::string_view key : held_->doc->ListKeysFrom(ini::NormalizeName(section), first))
        keys.emplace_back(key);
    return keys;
}

void THeldIniFile::WriteString(const AnsiString& section, const AnsiString& key, const AnsiString& value)
{
    const TEntryWrite entry = CheckedWrite(fileName_, section, key, value);
    Refresh();
    THeld& held = *held_;
    if (!held.doc) {
        // Not held: whatever waits goes first, then this, one by one.
        for (const TEntryWrite& write : std::exchange(held.pending, {}))
            TIniFile(fileName_).WriteString(write.section, write.key, write.value);
        TIniFile(fileName_).WriteString(section, key, value);
        held.known = false;
        return;
    }
    // A view handed out still reads what it was given.
    if (held.doc.use_count() > 1)
        held.doc = std::make_shared<ini::TDocument>(held.doc->Bytes());
    if (held.deferred) {
        // The file as it stood when the first of the writes came; the
        // writer holds it from then on.
        if (!held.mayReplace && !hostfile::PrepareReplace(*held.path))
            RaiseWriteError(fileName_);
        held.mayReplace = true;
        held.doc->Write(entry.section, entry.key, entry.encoded);
        held.pending.push_back(entry);
        return;
    }
    const ini::TEdit edit = held.doc->PlanWrite(entry.section, entry.key, entry.encoded);
    const std::string_view text = held.doc->Bytes();
    Replace(text.substr(0, edit.pos), edit.insert, text.substr(edit.pos + edit.length));
    held.doc->Write(entry.section, entry.key, entry.encoded);
}

void THeldIniFile::Replace(std::string_view before, std::string_view insert, std::string_view after)
{
    THeld& held = *held_;
    const auto replaced = ReplaceFile(*held.path, false, [&](std::optional<std::string_view>) {
        return TNewContent {before, std::string(insert), after};
    }, nullptr);
    if (!replaced) {
        held.known = false;
        RaiseWriteError(fileName_);
    }
    ParsedFiles().Forget(*held.path);
    // The rename gave the file its last change time: its status now is
    // what the next look must find.
    const auto status = hostfile::StatusOf(*held.path);
    held.exists = true;
    held.known = status && status->kind == hostfile::TFileKind::File &&
                 status->Size() == before.size() + insert.size() + after.size();
    held.id = status ? status->identity : TFileIdentity();
}

void THeldIniFile::Defer()
{
    held_->deferred = true;
    held_->mayReplace = false;
}

void THeldIniFile::Commit()
{
    THeld& held = *held_;
    held.deferred = false;
    held.mayReplace = false;
    Refresh();
    if (held.pending.empty())
        return;
    if (!held.doc) {
        for (const TEntryWrite& write : std::exchange(held.pending, {}))
            TIniFile(fileName_).WriteString(write.section, write.key, write.value);
        return;
    }
    Replace(held.doc->Bytes(), {}, {});
    held.pending.clear();
}

void THeldIniFile::WriteInteger(const AnsiString& section, const AnsiString& key, int value)
{
    WriteString(section, key, IntegerText(value));
}

void THeldIniFile::WriteBool(const AnsiString& section, const AnsiString& key, bool value)
{
    WriteString(section, key, BoolText(value));
}

void THeldIniFile::WriteDateTime(const AnsiString& section, const AnsiString& key, TDateTime value)
{
    WriteString(section, key, DateTimeText(value));
}

void SaveCommentHeader(const AnsiString& fileName, const AnsiString& header)
{
    SaveFileContents(fileName, header, "\r\n");
}

namespace inifile_testing {

TScopedSettleTime::TScopedSettleTime(std::chrono::nanoseconds duration) : override_(settle, duration) {}

std::chrono::nanoseconds SettleTime()
{
    return settle;
}

} // namespace inifile_testing
