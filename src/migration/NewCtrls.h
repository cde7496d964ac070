#pragma once
// Unit NewCtrls: TFileOperation hands a whole set of files to the shell's
// multi-file operation as one copy or one delete. The caller fills the two
// parallel lists, sets Options and Title, and calls CopyFiles or
// DeleteFiles; entry k of FromFiles goes to entry k of ToFiles.

#include "host/Scoped.h"
#include "platform/AnsiString.h"
#include "platform/ShellFileOperation.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

// An ordered list of strings, as the platform's string list keeps them.
class TStringList {
public:
    TStringList() = default;
    TStringList(std::initializer_list<AnsiString> strings) : items_(strings) {}

    int Count() const { return static_cast<int>(items_.size()); }
    const AnsiString& Strings(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    AnsiString& Strings(int index) { return items_.at(static_cast<std::size_t>(index)); }
    const AnsiString& operator[](int index) const { return Strings(index); }
    AnsiString& operator[](int index) { return Strings(index); }

    int Add(const AnsiString& s)
    {
        items_.push_back(s);
        return Count() - 1;
    }
    void Clear() { items_.clear(); }
    // Empties this list, then takes every string of source, in order.
    void Assign(const TStringList& source)
    {
        if (&source != this)
            items_ = source.items_;
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<AnsiString> items_;
};

using TStrings = TStringList;

enum TFileOpFlag : std::uint8_t {
    fofMultiDestFiles,      // 0
    fofConfirmMouse,        // 1
    fofSilent,              // 2
    fofRenameOnCollision,   // 3
    fofNoConfirmation,      // 4
    fofWantMappingHandle,   // 5: kept in the set, never passed to the shell
    fofAllowUndo,           // 6
    fofFilesOnly,           // 7
    fofSimpleProgress,      // 8: also decides whether the title is passed
    fofNoConfirmMkdir,      // 9
    fofNoErrorUI,           // 10
};
constexpr int kFileOpFlagCount = 11;

// A set of TFileOpFlag in 16 bits: bit n stands for the member with ordinal n.
class TFileOpFlags {
public:
    constexpr TFileOpFlags() = default;
    constexpr TFileOpFlags(std::initializer_list<TFileOpFlag> flags)
    {
        for (TFileOpFlag f : flags)
            Include(f);
    }
    // The set stored as a number (ordinals beyond the last member are dropped).
    static constexpr TFileOpFlags FromBits(std::uint16_t bits)
    {
        TFileOpFlags set;
        set.bits_ = static_cast<std::uint16_t>(bits & ((1u << kFileOpFlagCount) - 1));
        return set;
    }

    constexpr bool Contains(TFileOpFlag f) const { return (bits_ >> f) & 1u; }
    constexpr TFileOpFlags& Include(TFileOpFlag f)
    {
        bits_ = static_cast<std::uint16_t>(bits_ | (1u << f));
        return *this;
    }
    constexpr TFileOpFlags& Exclude(TFileOpFlag f)
    {
        bits_ = static_cast<std::uint16_t>(bits_ & ~(1u << f));
        return *this;
    }
    constexpr std::uint16_t Bits() const { return bits_; }
    constexpr bool Empty() const { return bits_ == 0; }

    friend constexpr bool operator==(TFileOpFlags, TFileOpFlags) = default;
    friend constexpr TFileOpFlags operator+(TFileOpFlags a, TFileOpFlags b) { return FromBits(a.bits_ | b.bits_); }
    friend constexpr TFileOpFlags operator-(TFileOpFlags a, TFileOpFlags b)
    {
        return FromBits(static_cast<std::uint16_t>(a.bits_ & ~b.bits_));
    }

private:
    std::uint16_t bits_ = 0;
};
static_assert(sizeof(TFileOpFlags) == 2);

// The declared default of Options: 192.
constexpr TFileOpFlags kDefaultFileOpOptions{fofAllowUndo, fofFilesOnly};
static_assert(kDefaultFileOpOptions.Bits() == 192);

// The shell's flag word for an option set: each member's FOF_ flag, except
// fofWantMappingHandle, which adds nothing (no name mappings are wanted).
FILEOP_FLAGS FileOpFlagWord(TFileOpFlags options);

// The shell's list form: every string followed by a NUL byte, then one more
// NUL. Strings go in exactly as they are.
void JoinFileList(const TStrings& strings, AnsiString& joined);

class TFileOperation {
public:
    TFileOperation();
    virtual ~TFileOperation();
    TFileOperation(const TFileOperation&) = delete;
    TFileOperation& operator=(const TFileOperation&) = delete;

    // The own lists: callers add to them and clear them directly. Setting
    // one copies the given list's strings; the given list stays the caller's.
    TStrings& FromFiles() { return *FFromFiles; }
    const TStrings& FromFiles() const { return *FFromFiles; }
    void SetFromFiles(const TStrings& value) { FFromFiles->Assign(value); }
    TStrings& ToFiles() { return *FToFiles; }
    const TStrings& ToFiles() const { return *FToFiles; }
    void SetToFiles(const TStrings& value) { FToFiles->Assign(value); }

    TFileOpFlags Options() const { return FOptions; }
    void SetOptions(TFileOpFlags value) { FOptions = value; }
    const AnsiString& Title() const { return FTitle; }
    void SetTitle(const AnsiString& value) { FTitle = value; }

    // Copies FromFiles to ToFiles; nonzero when any part was aborted.
    int CopyFiles();
    // Deletes FromFiles (ToFiles plays no part); nonzero when any part was aborted.
    int DeleteFiles();

    // Fills the shell's operation structure and runs it; the result is the
    // structure's fAnyOperationsAborted as the shell left it.
    virtual int PerformOperation(std::uint32_t func, const AnsiString& from, const AnsiString& to);

private:
    std::unique_ptr<TStrings> FFromFiles;
    TFileOpFlags FOptions;
    std::unique_ptr<TStrings> FToFiles;
    AnsiString FTitle;
};

namespace newctrls {

// Test seam: the function PerformOperation hands its structure to, in place
// of SHFileOperationA, for the installer's lifetime.
using TShellFileOperation = int (*)(SHFILEOPSTRUCTA* operation);
class TScopedShellFileOperation {
public:
    explicit TScopedShellFileOperation(TShellFileOperation shell);

private:
    TScopedOverride<TShellFileOperation> override_;
};

} // namespace newctrls
