/*
 * Splits profile text into classified lines and answers lookups, key listings and write plans from
 * them in forward passes. LineAt finds a line's bounds and has ParseLine fill in its kind and
 * parts; TLineReader repeats this from each line's next offset. The names, keys and values handed
 * out are views into the caller's text, so that text has to outlive them. CutKeys alone decides
 * what fits the key buffer, and the listing functions go through it so that their answers agree. A
 * write is only planned here: PlanWrite returns an edit and leaves the text as it was.
 */
#include "platform/IniParse.h"

#include <iterator>

namespace ini {

namespace {

constexpr bool IsBlank(char c) noexcept
{
    return c == ' ' || c == '\t';
}

std::string_view CutAtNul(std::string_view s) noexcept
{
    const std::size_t nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

std::string_view TrimRight(std::string_view s) noexcept
{
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view Trim(std::string_view s) noexcept
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return TrimRight(s);
}

constexpr bool IsQuote(char c) noexcept
{
    return c == '"' || c == '\'';
}

std::string_view Unquote(std::string_view s) noexcept
{
    // The size test keeps a lone quote from counting as both ends. Only one matching pair comes
    // off, so ""a"" gives "a" with its inner quotes, which EncodeValue relies on.
    if (s.size() >= 2 && IsQuote(s.front()) && s.front() == s.back())
        return s.substr(1, s.size() - 2);
    return s;
}

std::size_t FindLineEnd(std::string_view text, std::size_t from) noexcept
{
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = from;
    while (i < n && p[i] != '\n' && p[i] != '\r')
        ++i;
    return i;
}

// Expects a line with begin and end set and the other fields at their defaults, since the early
// returns leave unused fields untouched.
void ParseLine(std::string_view text, TLine& line)
{
    std::size_t p = line.begin;
    const std::size_t end = line.end;
    while (p < end && IsBlank(text[p]))
        ++p;
    if (p == end) {
        line.kind = LineKind::Blank;
        return;
    }
    const std::string_view rest = text.substr(p, end - p);
    if (rest.front() == ';') {
        line.kind = LineKind::Comment;
        return;
    }
    if (rest.front() == '[') {
        // "[" opens no double-byte character, so the byte roles inside the
        // line are the same as in the whole file.
        const std::size_t close = LastDelimiter(rest, "]");
        // A "[" line without a closing "]" falls through to the "=" test: "[a=b" is an entry with
        // key "[a", and "[a" alone is Other, which does not end a section.
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = Trim(CutAtNul(rest.substr(1, close - 1)));
            return;
        }
    }
    const std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos) {
        line.kind = LineKind::Other;
        return;
    }
    // The cut comes before the trim, so blanks that stood before a zero byte go too. Leading
    // blanks were already skipped when rest was taken.
    line.key = TrimRight(CutAtNul(rest.substr(0, eq)));
    if (line.key.empty()) {
        line.kind = LineKind::Other;
        return;
    }
    std::size_t vb = p + eq + 1;
    while (vb < end && IsBlank(text[vb]))
        ++vb;
    std::size_t ve = end;
    while (ve > vb && IsBlank(text[ve - 1]))
        --ve;
    line.kind = LineKind::Entry;
    // The raw range is not cut at a zero byte and keeps the quotes, unlike value. For a = "x" it
    // covers the three bytes "x" while value is the single byte x, so a write replaces the old
    // quotes as well.
    line.rawValueBegin = vb;
    line.rawValueEnd = ve;
    line.value = Unquote(TrimRight(CutAtNul(text.substr(vb, ve - vb))));
}

} // namespace

TKeyCut CutKeys(const std::vector<std::string_view>& keys) noexcept
{
    std::size_t total = 0;
    for (std::string_view k : keys)
        total += k.size() + 1;
    // One key of 16,382 bytes still fits: with its zero byte and the closing one it takes exactly
    // 16,384.
    if (total + 1 <= kKeyListBuffer)
        return {keys.size(), {}};
    // Past this point total is at least 16,384, more than room, so the loop below is sure to break
    // at some key. Since used never exceeds room, room - used cannot wrap.
    const std::size_t room = kKeyListBuffer - 2;
    std::size_t used = 0;
    TKeyCut result;
    for (std::string_view k : keys) {
        if (used + k.size() + 1 > room) {
            // A single key of 16,383 bytes gives listed 0 and a piece of 16,382 bytes. The piece
            // is empty when earlier keys fill room exactly, and it is the key's full text when
            // only its zero byte falls outside.
            result.cut = k.substr(0, room - used);
            break;
        }
        used += k.size() + 1;
        ++result.listed;
    }
    return result;
}

std::size_t TextStart(std::string_view text) noexcept
{
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

TLine LineAt(std::string_view text, std::size_t begin)
{
    TLine line;
    line.begin = begin;
    line.end = FindLineEnd(text, begin);
    std::size_t next = line.end;
    if (next < text.size()) {
        // CR LF counts as one line end; a lone CR or LF also ends a line. For begin inside the
        // text, next always lies beyond begin, even on an empty line, which is what lets a
        // reader's loop finish.
        const bool crlf = text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n';
        next += crlf ? 2 : 1;
    }
    line.next = next;
    ParseLine(text, line);
    return line;
}

TLineReader::TLineReader(std::string_view text) : text_(text), pos_(TextStart(text)) {}

std::string_view NormalizeName(std::string_view name) noexcept
{
    return Trim(CutAtNul(name));
}

std::vector<std::string_view> DeliverKeys(const std::vector<std::string_view>& keys)
{
    const TKeyCut cut = CutKeys(keys);
    std::vector<std::string_view> listed(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(cut.listed));
    if (!cut.cut.empty())
        listed.push_back(cut.cut);
    return listed;
}

std::size_t KeysDeliveredWhole(const std::vector<std::string_view>& keys) noexcept
{
    return CutKeys(keys).listed;
}

// Entries before the first header are never matched, and of duplicate keys the first wins, as in
// CollectSection.
std::optional<std::string_view> FindIn(std::string_view text, std::string_view section, std::string_view key)
{
    TLineReader reader(text);
    TLine line;
    bool inSection = false;
    while (reader.Next(line)) {
        if (line.kind == LineKind::Section) {
            if (inSection)
                return std::nullopt;   // only the first such section counts
            inSection = SameTextAnsi(line.name, section);
        } else if (inSection && line.kind == LineKind::Entry && SameTextAnsi(line.key, key)) {
            return line.value;
        }
    }
    return std::nullopt;
}

namespace {

// The keys of the first such section in file order, each once, with their
// values; with untilFull, only as far as the key buffer could take them.
void CollectSection(std::string_view text, std::string_view section, std::vector<std::string_view>& keys,
                    std::vector<std::string_view>& values, bool untilFull = true)
{
    TLineReader reader(text);
    TLine line;
    bool inSection = false;
    TFoldIndex seen;
    std::size_t total = 0;
    while (reader.Next(line)) {
        if (line.kind == LineKind::Section) {
            if (inSection)
                break;
            inSection = SameTextAnsi(line.name, section);
        } else if (inSection && line.kind == LineKind::Entry &&
                   seen.try_emplace(line.key, static_cast<std::uint32_t>(keys.size())).second) {
            keys.push_back(line.key);
            values.push_back(line.value);
            // The key that overflows is counted and kept before the break, so CutKeys sees the
            // same overflow and cuts the same piece as it would with the full list.
            total += line.key.size() + 1;
            if (untilFull && total + 1 > kKeyListBuffer)
                break;   // the buffer is full: no later key can show
        }
    }
}

} // namespace

std::vector<std::string_view> ListKeysIn(std::string_view text, std::string_view section)
{
    std::vector<std::string_view> keys;
    std::vector<std::string_view> values;
    CollectSection(text, section, keys, values);
    return DeliverKeys(keys);
}

TWholeKeys WholeKeysIn(std::string_view text, std::string_view section)
{
    std::vector<std::string_view> keys;
    std::vector<std::string_view> values;
    // Reads the section to its end, because total must also count the keys that the buffer has no
    // room for.
    CollectSection(text, section, keys, values, false);
    const TKeyCut cut = CutKeys(keys);
    TWholeKeys whole;
    whole.keys.assign(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(cut.listed));
    whole.total = keys.size();
    return whole;
}

std::vector<TListedEntry> ListEntriesIn(std::string_view text, std::string_view section)
{
    std::vector<std::string_view> keys;
    std::vector<std::string_view> values;
    CollectSection(text, section, keys, values);
    const std::vector<std::string_view> listed = DeliverKeys(keys);
    std::vector<TListedEntry> entries;
    entries.reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // Both lists run in the same order, so index i names the same key in each. Equal sizes
        // also cover a last piece that holds its key's full text. Only a shortened piece costs a
        // second pass, and it is normalised because the cut may leave a blank at its end.
        if (listed[i].size() == keys[i].size()) {
            entries.push_back({listed[i], values[i]});
        } else {
            // A key cut short names whatever key it happens to spell.
            entries.push_back({listed[i], FindIn(text, section, NormalizeName(listed[i]))});
        }
    }
    return entries;
}

bool CanWriteEntry(std::string_view section, std::string_view key, std::string_view value) noexcept
{
    const auto breaksLine = [](std::string_view s) {
        // The explicit length 3 keeps the zero byte in the set; taken as a plain C string, the
        // literal would end before it.
        return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
    };
    if (breaksLine(section) || breaksLine(key) || breaksLine(value))
        return false;
    if (NormalizeName(section) != section || NormalizeName(key) != key)
        return false;
    // With a "]" inside, the name would depend on which "]" a reader takes
    // as the end of the header; a final lead byte would take the closing
    // "]" as its second byte, and the line would be no header at all.
    if (LastDelimiter(section, "]") != std::string_view::npos)
        return false;
    // Counts the bytes with lead values at the end of the name. The byte before that run cannot be
    // a lead, so the run starts on a character boundary and its bytes pair up: two form a whole
    // character, while one or three leave an open lead.
    std::size_t leadRun = 0;
    while (leadRun < section.size() &&
           IsLeadByteValue(static_cast<unsigned char>(section[section.size() - 1 - leadRun])))
        ++leadRun;
    if (leadRun % 2 == 1)
        return false;
    // A key must come back as the key of its line: not empty, not cut by
    // "=", and not read as a header or a comment.
    if (key.empty() || key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
        return false;
    return true;
}

std::string EncodeValue(std::string_view value)
{
    // Testing for empty first keeps front() and back() valid. A value that already has a matching
    // pair gets a second one, since a read would strip the first; a lone or unmatched quote is
    // written as it is.
    const bool needsQuotes = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                                Unquote(value).size() != value.size());
    if (!needsQuotes)
        return std::string(value);
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += '"';
    quoted += value;
    quoted += '"';
    return quoted;
}

TEdit PlanWrite(std::string_view text, std::string_view section, std::string_view key,
                std::string_view encodedValue)
{
    std::string entry;
    entry.reserve(key.size() + encodedValue.size() + 3);
    entry.append(key).append("=").append(encodedValue).append("\r\n");

    TLineReader reader(text);
    TLine line;
    TLine last;
    bool anyLine = false;
    bool inSection = false;
    std::optional<TLine> anchor;   // the line that a new entry follows
    while (reader.Next(line)) {
        anyLine = true;
        last = line;
        if (line.kind == LineKind::Section) {
            if (inSection)
                break;
            if (SameTextAnsi(line.name, section)) {
                inSection = true;
                // The anchor starts at the header and moves on with each entry, but not with
                // comments or blank lines. In "[s] / a=1 / blank / [t]" a new key of s thus lands
                // right after a=1, before the blank line.
                anchor = line;
            }
        } else if (inSection && line.kind == LineKind::Entry) {
            if (SameTextAnsi(line.key, key))
                return {line.rawValueBegin, line.rawValueEnd - line.rawValueBegin, std::string(encodedValue)};
            anchor = line;
        }
    }

    if (anchor) {
        // Only the last line of the text can lack a line end; the new entry then brings one along
        // so that it does not run into that line.
        const bool hasLineEnd = anchor->next > anchor->end;
        return {anchor->next, 0, hasLineEnd ? entry : "\r\n" + entry};
    }

    std::string insert;
    // Without an anchor the loop never broke off, so last really is the final line. For the text
    // "x=1" two line ends go in, one to close that line and one for the blank line; an empty text
    // gets neither.
    if (anyLine) {
        if (last.next == last.end)
            insert += "\r\n";
        if (last.kind != LineKind::Blank)
            insert += "\r\n";
    }
    insert.append("[").append(section).append("]\r\n").append(entry);
    return {text.size(), 0, std::move(insert)};
}

} // namespace ini
