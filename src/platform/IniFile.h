#pragma once
// Settings files in the profile format ("[section]", "key=value"), named by
// Windows paths. Every operation reads or updates the file on disk and
// keeps nothing open; reading never fails, writing raises the errors below.

#include "host/HostPath.h"
#include "host/Scoped.h"
#include "platform/AnsiString.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The keys of a section that come through the key buffer whole (the last
// one listed may be cut short, and is left out here), and how many keys the
// section holds in all.
struct TSectionKeys {
    std::vector<AnsiString> keys;
    std::size_t total = 0;
};

// One look at a settings file: every read through it answers from the
// content that the file had when the view was taken. Reading the keys of one
// record through one view costs one look at the file instead of one a key.
class TIniView {
public:
    AnsiString ReadString(const AnsiString& section, const AnsiString& key, const AnsiString& def) const;
    int ReadInteger(const AnsiString& section, const AnsiString& key, int def) const;
    bool ReadBool(const AnsiString& section, const AnsiString& key, bool def) const;
    TDateTime ReadDateTime(const AnsiString& section, const AnsiString& key, TDateTime def) const;
    void ReadSection(const AnsiString& section, std::vector<AnsiString>& keys) const;
    void ReadSectionValues(const AnsiString& section, std::vector<AnsiString>& entries) const;
    bool ValueExists(const AnsiString& section, const AnsiString& key) const;
    TSectionKeys ReadWholeKeys(const AnsiString& section) const;

    // Whether the view was taken of an existing file (a folder does not
    // count), as FileExists would have said; readable or not.
    bool FileExisted() const;

    // True when both views saw the same kept parse of a file, so every read
    // through either gives the same answer.
    bool SameContent(const TIniView& other) const;

    struct TContent;
    explicit TIniView(std::shared_ptr<const TContent> content);

private:
    std::shared_ptr<const TContent> content_;
};

class TIniFile {
public:
    explicit TIniFile(const AnsiString& fileName);

    const AnsiString& FileName() const { return fileName_; }

    AnsiString ReadString(const AnsiString& section, const AnsiString& key, const AnsiString& def) const;
    int ReadInteger(const AnsiString& section, const AnsiString& key, int def) const;
    bool ReadBool(const AnsiString& section, const AnsiString& key, bool def) const;
    TDateTime ReadDateTime(const AnsiString& section, const AnsiString& key, TDateTime def) const;

    void WriteString(const AnsiString& section, const AnsiString& key, const AnsiString& value);
    void WriteInteger(const AnsiString& section, const AnsiString& key, int value);
    void WriteBool(const AnsiString& section, const AnsiString& key, bool value);
    void WriteDateTime(const AnsiString& section, const AnsiString& key, TDateTime value);

    void ReadSection(const AnsiString& section, std::vector<AnsiString>& keys) const;        // list keys
    void ReadSectionValues(const AnsiString& section, std::vector<AnsiString>& entries) const; // key=value
    bool ValueExists(const AnsiString& section, const AnsiString& key) const;

    // The file as it is on disk now, for several reads that must agree.
    TIniView View() const;

private:
    AnsiString fileName_;
};

// One look at the file at a host path that a Windows path was resolved to.
TIniView ViewHostFile(const hostfile::THostPath& hostPath);

// A settings file that one writer holds for a while, as a migration holds
// its target list (nobody else writes it meanwhile): it is read once, every
// read answers from what is held, and every write changes that and
// replaces the file with it at once, by TIniFile's rules and with its
// errors. A write costs one copy of the file's bytes instead of a reading
// and a parse of the whole file. One look at the file before each use
// tells whether it changed all the same; then it is read again. (A change
// made within the file system's timestamp granularity of the last write,
// that keeps the size, is not seen: that is what holding the file means.)
class THeldIniFile {
public:
    explicit THeldIniFile(const AnsiString& fileName);
    // A copy holds what the original holds, and goes its own way from there.
    THeldIniFile(const THeldIniFile& other);
    THeldIniFile& operator=(const THeldIniFile& other);

    const AnsiString& FileName() const { return fileName_; }

    // The file as held. A view that lives on makes the next write copy
    // what is held first.
    TIniView View();
    // How many keys the key buffer delivers of a section, and those from
    // index first on.
    std::size_t ListedKeyCount(const AnsiString& section);
    std::vector<AnsiString> ListedKeysFrom(const AnsiString& section, std::size_t first);

    void WriteString(const AnsiString& section, const AnsiString& key, const AnsiString& value);
    void WriteInteger(const AnsiString& section, const AnsiString& key, int value);
    void WriteBool(const AnsiString& section, const AnsiString& key, bool value);
    void WriteDateTime(const AnsiString& section, const AnsiString& key, TDateTime value);

    // From Defer to Commit, writes change only what is held (each is still
    // refused, with the write error, where the file could not take it), and
    // Commit replaces the file with it at once: many writes, one new file.
    // A file that someone else changes meanwhile is read again and the
    // writes not yet committed are made to what it holds then.
    void Defer();
    void Commit();

    // How many times the file was read: a change of it means someone else
    // wrote the file since.
    std::uint64_t Reads() const { return reads_; }

private:
    struct THeld;
    void Refresh();
    // Puts the three pieces in the file's place, as what is held.
    void Replace(std::string_view before, std::string_view insert, std::string_view after);

    AnsiString fileName_;
    std::shared_ptr<THeld> held_;
    std::uint64_t reads_ = 0;
};

// Whether a write of key into section stores it so that reading the
// section gives back the very same key: the write refuses some keys ("="
// inside, a line break...) and a read takes blanks and zero bytes off.
bool KeyStoresWhole(const AnsiString& section, const AnsiString& key);

// How many of keys, taken in this order, a section's key list delivers
// whole through its 16,384-byte buffer.
std::size_t KeysListedWhole(const std::vector<AnsiString>& keys);

// Makes fileName hold exactly header and one CR LF after it, whatever it
// held before. Raises EFCreateError when the file cannot be created.
void SaveCommentHeader(const AnsiString& fileName, const AnsiString& header);

namespace inifile_testing {
// A parsed file is reused without comparing its bytes only once its
// modification time lies this far in the past (a later change within the
// file system's timestamp granularity would otherwise go unseen). Tests
// set it to zero to see the reuse that status checks alone allow; the
// setting holds for the installer's lifetime.
class TScopedSettleTime {
public:
    explicit TScopedSettleTime(std::chrono::nanoseconds settle);

private:
    TScopedOverride<std::chrono::nanoseconds> override_;
};
std::chrono::nanoseconds SettleTime();
} // namespace inifile_testing
