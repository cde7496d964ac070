#pragma once
// The profile-file syntax, apart from any file: how the lines of a settings
// file are read, what a read finds in them and where a write puts its entry.
// TIniFile (IniFile.h) puts these on real files.

#include "platform/AnsiString.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ini {

// Longest value a read gives back, and the buffer through which the keys of
// a section are listed (each key and a zero byte, one more zero at the end).
inline constexpr std::size_t kValueLimit = 2047;
inline constexpr std::size_t kKeyListBuffer = 16384;

enum class LineKind { Blank, Comment, Section, Entry, Other };

// One line of a file. Offsets count from the start of the file's bytes.
struct TLine {
    LineKind kind = LineKind::Other;
    std::size_t begin = 0;   // first byte of the line
    std::size_t end = 0;     // one past its last byte, before the line end
    std::size_t next = 0;    // start of the next line (end when there is no line end)
    std::string_view name;   // Section: the section's name
    std::string_view key;    // Entry: the key
    std::string_view value;  // Entry: the value as a read gives it (before the length cut)
    std::size_t rawValueBegin = 0;   // Entry: the value's bytes in the file, blanks around
    std::size_t rawValueEnd = 0;     // them excluded; a write replaces exactly these
};

// Where the text proper starts: after a UTF-8 byte-order mark, if any.
std::size_t TextStart(std::string_view text) noexcept;
// The line that starts at begin.
TLine LineAt(std::string_view text, std::size_t begin);

// Walks the lines of a file's bytes; a UTF-8 byte-order mark at the start
// is no part of the first line.
class TLineReader {
public:
    explicit TLineReader(std::string_view text);
    // Inline: a document's parse calls it once for every line.
    bool Next(TLine& line)
    {
        if (pos_ >= text_.size())
            return false;
        line = LineAt(text_, pos_);
        pos_ = line.next;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_;
};

// Hash and equality that agree with SameTextAnsi. The hash is deliberately
// not noexcept: libstdc++ then keeps each node's hash, so a lookup compares
// texts only on a real hash match instead of rehashing every node it passes.
// Inline: the parse of every document hashes each of its names.
struct TFoldHash {
    std::size_t operator()(std::string_view s) const
    {
        // FNV-1a over the bytes that SameTextAnsi compares.
        std::uint64_t h = 14695981039346656037ull;
        bool trail = false;
        for (char c : s) {
            auto b = static_cast<unsigned char>(c);
            if (trail) {
                trail = false;
            } else {
                trail = IsLeadByteValue(b);
                if (b >= 'A' && b <= 'Z')
                    b = static_cast<unsigned char>(b - 'A' + 'a');
            }
            h = (h ^ b) * 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};
struct TFoldEqual {
    bool operator()(std::string_view a, std::string_view b) const noexcept { return SameTextAnsi(a, b); }
};
using TFoldIndex = std::unordered_map<std::string_view, std::uint32_t, TFoldHash, TFoldEqual>;

// A section or key name as an operation is given it, the way the file would
// hold it: cut at a zero byte (the name ends there for the profile API) and
// without surrounding blanks.
std::string_view NormalizeName(std::string_view name) noexcept;

// The keys that the 16,384-byte buffer delivers, from the section's keys in
// file order (each key once).
std::vector<std::string_view> DeliverKeys(const std::vector<std::string_view>& keys);
// How many of them it delivers whole.
std::size_t KeysDeliveredWhole(const std::vector<std::string_view>& keys) noexcept;

// How many keys come through the buffer whole, and the piece of the next
// one that fills it (empty when none). The buffer is filled with each key
// and its zero byte; when that and the closing zero do not fit, the last
// two bytes are zeros and whatever stood there is lost.
struct TKeyCut {
    std::size_t listed = 0;
    std::string_view cut;
};
TKeyCut CutKeys(const std::vector<std::string_view>& keys) noexcept;

// The keys of a section that the key buffer delivers whole, without the
// one it may cut short, and how many keys the section holds in all.
struct TWholeKeys {
    std::vector<std::string_view> keys;
    std::size_t total = 0;
};

// A write as one replacement: bytes [pos, pos + length) become insert.
struct TEdit {
    std::size_t pos = 0;
    std::size_t length = 0;
    std::string insert;
};

// A parsed file: every section's keys indexed, for files read many times.
// All names and values are views that stay valid as long as the document
// lives, through its writes too.
class TDocument {
public:
    explicit TDocument(std::string bytes);
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    const std::string& Bytes() const { return *bytes_; }

    // Names are taken as given (normalise them first).
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
    std::vector<std::string_view> ListKeys(std::string_view section) const;
    bool KeyListed(std::string_view section, std::string_view key) const;
    TWholeKeys WholeKeys(std::string_view section) const;

    // How many keys of a section the key buffer delivers (a key cut short
    // among them), and those from index first on.
    std::size_t ListedKeyCount(std::string_view section) const;
    std::vector<std::string_view> ListKeysFrom(std::string_view section, std::size_t first) const;

    // Where a write of key=encodedValue in section changes the bytes: the
    // edit that PlanWrite(Bytes(), ...) finds, found through the index (the
    // first one reads where the entries stand).
    TEdit PlanWrite(std::string_view section, std::string_view key, std::string_view encodedValue);
    // Makes that write (names normalised, an entry that CanWriteEntry
    // takes): the bytes, and every answer after it, are those of a
    // document parsed from the new bytes. Costs the edit and the entries
    // after it, not a reading of the file.
    void Write(std::string_view section, std::string_view key, std::string_view encodedValue);

private:
    struct TRaw {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    struct TSection {
        std::vector<std::string_view> keys;     // each key once, first spelling
        std::vector<std::string_view> values;
        std::vector<TRaw> raw;                  // where each key's value stands in Bytes()
        TFoldIndex index;
        std::size_t listed = 0;                 // keys[0, listed) come through the buffer whole
        std::string_view cut;                   // then this piece of the next one, if any
        std::size_t keyBytes = 0;               // the keys with their zero bytes
        std::size_t anchor = 0;                 // where a new entry goes: after its last entry or its header
        bool anchorEnds = true;                 // the line before the anchor has its line end
    };
    const TSection* FindSection(std::string_view section) const;
    void LearnPlaces();
    void AddEntry(TSection& s, const TLine& line, std::string_view key, std::string_view value);
    void Shift(std::size_t section, std::size_t from, std::ptrdiff_t delta);
    std::string_view Keep(std::string_view text);

    std::unique_ptr<std::string> bytes_;
    // Once written: the bytes as parsed, which the views of what was
    // parsed point into, and the names and values that writes brought.
    std::unique_ptr<const std::string> parsed_;
    std::deque<std::string> kept_;
    std::vector<TSection> sections_;
    TFoldIndex sectionIndex_;
    // Known from the first write on: the places of each section's entries
    // (TSection::raw, anchor, keyBytes) and the file's last line, where a
    // new section goes after.
    bool placesKnown_ = false;
    bool anyLine_ = false;
    bool lastEnds_ = true;
    bool lastBlank_ = false;
};

// The same answers by one pass over the bytes, keeping nothing but what the
// answer needs: for files too large to keep parsed.
std::optional<std::string_view> FindIn(std::string_view text, std::string_view section, std::string_view key);
std::vector<std::string_view> ListKeysIn(std::string_view text, std::string_view section);
TWholeKeys WholeKeysIn(std::string_view text, std::string_view section);

// The listed keys with what a read of each finds (nothing: no such key, as
// for a key that the buffer cut short), in as few passes as that allows.
struct TListedEntry {
    std::string_view key;
    std::optional<std::string_view> value;
};
std::vector<TListedEntry> ListEntriesIn(std::string_view text, std::string_view section);

// Whether a write of this entry could go into a file without changing its
// other lines or reading back differently. Names are normalised already.
bool CanWriteEntry(std::string_view section, std::string_view key, std::string_view value) noexcept;

// The text that stands after "=" so that a read gives value back exactly:
// quoted when its surrounding blanks or quotes would otherwise be lost.
std::string EncodeValue(std::string_view value);

// Where and how a write of key=encodedValue in section changes text: the
// first such key's value is replaced in place; a missing key goes after
// the last entry of the first such section (after its header when it has
// none); a missing section goes at the end, after a blank line.
TEdit PlanWrite(std::string_view text, std::string_view section, std::string_view key,
                std::string_view encodedValue);

} // namespace ini
