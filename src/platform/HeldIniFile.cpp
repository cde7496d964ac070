// The settings file that one writer holds for a while: read once, every
// read answered from what is held, every write made to that and to the
// file at once, or in one new file from Defer to Commit.

#include "platform/IniFile.h"

#include "host/HostFile.h"
#include "host/HostStatus.h"
#include "platform/IniParse.h"
#include "platform/IniStorage.h"
#include "platform/PathResolver.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace inistore;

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
    return ViewOf(held_->exists ? std::move(snapshot).Existing() : std::move(snapshot));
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
    Forget(*held.path);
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
