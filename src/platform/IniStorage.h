#pragma once
// How settings files meet their host files, for the two kinds of settings
// file (IniFile.h): the parses kept while a file stays as it was, one look
// at a file's content, and the replacement that every write makes. Not for
// use outside them.

#include "host/HostFile.h"
#include "host/HostPath.h"
#include "host/HostStatus.h"
#include "platform/AnsiString.h"
#include "platform/DateTime.h"
#include "platform/Classes.h"
#include "platform/IniParse.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TIniView;

namespace inistore {

using hostfile::TFileIdentity;
using hostfile::THostPath;

// Files beyond this are not read at all; reads give their defaults.
inline constexpr std::uint64_t kMaxReadBytes = 1ull << 30;
// Files up to this size are kept parsed; larger ones are scanned per read,
// which needs no memory beyond their bytes.
inline constexpr std::size_t kMaxParsedBytes = 2u << 20;

// How long after its last change a file's kept parse is trusted on its
// status alone (inifile_testing sets it).
std::chrono::nanoseconds& SettleSetting();

// Raises the write error for fileName.
[[noreturn]] void RaiseWriteError(const AnsiString& fileName);

// The file's content as one read sees it: a kept parse, the bytes of a
// large file, or nothing (defaults all round).
class TSnapshot {
public:
    TSnapshot() = default;
    explicit TSnapshot(std::shared_ptr<const ini::TDocument> doc) : doc_(std::move(doc)) {}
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
    std::shared_ptr<const ini::TDocument> doc_;
    bool large_ = false;
    std::string text_;
    bool existed_ = false;
};

// The content of the file at a host path, or of the file a Windows path
// names.
TSnapshot LoadHost(const THostPath& path);
TSnapshot Load(const AnsiString& fileName);

// Drops the parse kept of the file at path.
void Forget(const THostPath& path);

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
void KeepWritten(const THostPath& path, TReplaced&& written);

// The text forms of the values that a write takes.
AnsiString IntegerText(int value);
AnsiString BoolText(bool value);
AnsiString DateTimeText(TDateTime value);

// An entry as a write puts it into a file, refused with the write error
// when it cannot be stored and read back as given.
struct TEntryWrite {
    AnsiString section;
    AnsiString key;
    AnsiString value;
    std::string encoded;
};
TEntryWrite CheckedWrite(const AnsiString& fileName, const AnsiString& section, const AnsiString& key,
                         const AnsiString& value);

// A section or key name the way the file holds it.
AnsiString Normalized(const AnsiString& name);

// A view of what the snapshot holds.
TIniView ViewOf(TSnapshot snapshot);

} // namespace inistore
