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
    line.rawValueBegin = vb;
    line.rawValueEnd = ve;
    line.value = Unquote(TrimRight(CutAtNul(text.substr(vb, ve - vb))));
}

// How many keys come through the buffer whole, and the piece of the next
// one that fills it (empty when none). The buffer is filled with each key
// and its zero byte; when that and the closing zero do not fit, the last
// two bytes are zeros and whatever stood there is lost.
struct TKeyCut {
    std::size_t listed = 0;
    std::string_view cut;
};

TKeyCut CutKeys(const std::vector<std::string_view>& keys) noexcept
{
    std::size_t total = 0;
    for (std::string_view k : keys)
        total += k.size() + 1;
    if (total + 1 <= kKeyListBuffer)
        return {keys.size(), {}};
    const std::size_t room = kKeyListBuffer - 2;
    std::size_t used = 0;
    TKeyCut result;
    for (std::string_view k : keys) {
        if (used + k.size() + 1 > room) {
            result.cut = k.substr(0, room - used);
            break;
        }
        used += k.size() + 1;
        ++result.listed;
    }
    return result;
}

// Where the text proper starts: after a UTF-8 byte-order mark, if any.
std::size_t TextStart(std::string_view text) noexcept
{
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// The line that starts at begin.
TLine LineAt(std::string_view text, std::size_t begin)
{
    TLine line;
    line.begin = begin;
    line.end = FindLineEnd(text, begin);
    std::size_t next = line.end;
    if (next < text.size()) {
        const bool crlf = text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n';
        next += crlf ? 2 : 1;
    }
    line.next = next;
    ParseLine(text, line);
    return line;
}

} // namespace

TLineReader::TLineReader(std::string_view text) : text_(text), pos_(TextStart(text)) {}

bool TLineReader::Next(TLine& line)
{
    if (pos_ >= text_.size())
        return false;
    line = LineAt(text_, pos_);
    pos_ = line.next;
    return true;
}

std::size_t TFoldHash::operator()(std::string_view s) const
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

TDocument::TDocument(std::string bytes) : bytes_(std::make_unique<std::string>(std::move(bytes)))
{
    TLineReader reader(*bytes_);
    TLine line;
    // Index of the section whose entries count, or none: before the first
    // header and in a repeated section, entries are not seen.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t current = none;
    while (reader.Next(line)) {
        if (line.kind == LineKind::Section) {
            const auto [it, added] =
                sectionIndex_.try_emplace(line.name, static_cast<std::uint32_t>(sections_.size()));
            if (added) {
                sections_.emplace_back();
                current = it->second;
            } else {
                current = none;
            }
        } else if (line.kind == LineKind::Entry && current != none) {
            TSection& s = sections_[current];
            if (s.index.try_emplace(line.key, static_cast<std::uint32_t>(s.keys.size())).second) {
                s.keys.push_back(line.key);
                s.values.push_back(line.value);
            }
        }
    }
    for (TSection& s : sections_) {
        const TKeyCut cut = CutKeys(s.keys);
        s.listed = cut.listed;
        s.cut = cut.cut;
    }
}

// Where each entry's value stands, where a new entry of each section goes,
// and how the file ends: read once, when the first write comes, so that a
// document that is only read never pays for them.
void TDocument::LearnPlaces()
{
    if (placesKnown_)
        return;
    placesKnown_ = true;
    TLineReader reader(*bytes_);
    TLine line;
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t current = none;
    std::size_t firsts = 0;   // sections met so far: the next new one has this index
    for (TSection& s : sections_) {
        s.raw.assign(s.keys.size(), {none, none});
        for (std::string_view key : s.keys)
            s.keyBytes += key.size() + 1;
    }
    while (reader.Next(line)) {
        anyLine_ = true;
        lastEnds_ = line.next > line.end;
        lastBlank_ = line.kind == LineKind::Blank;
        if (line.kind == LineKind::Section) {
            current = sectionIndex_.find(line.name)->second == firsts ? firsts++ : none;
            if (current != none) {
                sections_[current].anchor = line.next;
                sections_[current].anchorEnds = line.next > line.end;
            }
        } else if (line.kind == LineKind::Entry && current != none) {
            TSection& s = sections_[current];
            s.anchor = line.next;
            s.anchorEnds = line.next > line.end;
            TRaw& raw = s.raw[s.index.find(line.key)->second];
            if (raw.begin == none)
                raw = {line.rawValueBegin, line.rawValueEnd};
        }
    }
}

// An entry that a write added at a section's end.
void TDocument::AddEntry(TSection& s, const TLine& line, std::string_view key, std::string_view value)
{
    s.anchor = line.next;
    s.anchorEnds = line.next > line.end;
    s.index.try_emplace(key, static_cast<std::uint32_t>(s.keys.size()));
    s.keys.push_back(key);
    s.values.push_back(value);
    s.raw.push_back({line.rawValueBegin, line.rawValueEnd});
    s.keyBytes += key.size() + 1;
}

const TDocument::TSection* TDocument::FindSection(std::string_view section) const
{
    const auto it = sectionIndex_.find(section);
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

std::optional<std::string_view> TDocument::Find(std::string_view section, std::string_view key) const
{
    const TSection* s = FindSection(section);
    if (!s)
        return std::nullopt;
    const auto it = s->index.find(key);
    if (it == s->index.end())
        return std::nullopt;
    return s->values[it->second];
}

std::vector<std::string_view> TDocument::ListKeys(std::string_view section) const
{
    std::vector<std::string_view> keys;
    const TSection* s = FindSection(section);
    if (!s)
        return keys;
    keys.reserve(s->listed + 1);
    keys.assign(s->keys.begin(), s->keys.begin() + static_cast<std::ptrdiff_t>(s->listed));
    if (!s->cut.empty())
        keys.push_back(s->cut);
    return keys;
}

bool TDocument::KeyListed(std::string_view section, std::string_view key) const
{
    const TSection* s = FindSection(section);
    if (!s)
        return false;
    if (const auto it = s->index.find(key); it != s->index.end() && it->second < s->listed)
        return true;
    return !s->cut.empty() && SameTextAnsi(s->cut, key);
}

TWholeKeys TDocument::WholeKeys(std::string_view section) const
{
    TWholeKeys whole;
    if (const TSection* s = FindSection(section)) {
        whole.keys.assign(s->keys.begin(), s->keys.begin() + static_cast<std::ptrdiff_t>(s->listed));
        whole.total = s->keys.size();
    }
    return whole;
}

std::size_t TDocument::ListedKeyCount(std::string_view section) const
{
    const TSection* s = FindSection(section);
    return s ? s->listed + (s->cut.empty() ? 0 : 1) : 0;
}

std::vector<std::string_view> TDocument::ListKeysFrom(std::string_view section, std::size_t first) const
{
    std::vector<std::string_view> keys;
    const TSection* s = FindSection(section);
    if (!s)
        return keys;
    for (std::size_t i = first; i < s->listed; ++i)
        keys.push_back(s->keys[i]);
    if (!s->cut.empty() && first <= s->listed)
        keys.push_back(s->cut);
    return keys;
}

TEdit TDocument::PlanWrite(std::string_view section, std::string_view key, std::string_view encodedValue)
{
    LearnPlaces();
    std::string entry;
    entry.reserve(key.size() + encodedValue.size() + 3);
    entry.append(key).append("=").append(encodedValue).append("\r\n");
    if (const TSection* s = FindSection(section)) {
        if (const auto it = s->index.find(key); it != s->index.end()) {
            const TRaw& raw = s->raw[it->second];
            return {raw.begin, raw.end - raw.begin, std::string(encodedValue)};
        }
        return {s->anchor, 0, s->anchorEnds ? entry : "\r\n" + entry};
    }
    std::string insert;
    if (anyLine_) {
        if (!lastEnds_)
            insert += "\r\n";
        if (!lastBlank_)
            insert += "\r\n";
    }
    insert.append("[").append(section).append("]\r\n").append(entry);
    return {Bytes().size(), 0, std::move(insert)};
}

std::string_view TDocument::Keep(std::string_view text)
{
    return kept_.emplace_back(text);
}

// Every place at or after from, in this section and those after it, moves
// by delta.
void TDocument::Shift(std::size_t section, std::size_t from, std::ptrdiff_t delta)
{
    if (delta == 0)
        return;
    const auto moved = [&](std::size_t& place) {
        if (place >= from)
            place = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(place) + delta);
    };
    for (std::size_t k = section; k < sections_.size(); ++k) {
        TSection& s = sections_[k];
        moved(s.anchor);
        // A section's places rise in file order: those before from stay.
        auto raw = s.raw.end();
        while (raw != s.raw.begin() && std::prev(raw)->begin >= from)
            --raw;
        for (; raw != s.raw.end(); ++raw) {
            moved(raw->begin);
            moved(raw->end);
        }
    }
}

void TDocument::Write(std::string_view section, std::string_view key, std::string_view encodedValue)
{
    const TEdit edit = PlanWrite(section, key, encodedValue);   // the places known from here on
    if (!parsed_) {
        // The views of what was parsed point into these bytes: they stay
        // as they are, and the writes go to a copy.
        parsed_ = std::move(bytes_);
        bytes_ = std::make_unique<std::string>(*parsed_);
    }
    std::string& text = *bytes_;
    const bool atEnd = edit.pos == text.size();
    text.replace(edit.pos, edit.length, edit.insert);
    const std::ptrdiff_t delta =
        static_cast<std::ptrdiff_t>(edit.insert.size()) - static_cast<std::ptrdiff_t>(edit.length);

    const auto found = sectionIndex_.find(section);
    if (found == sectionIndex_.end()) {
        // A new section at the end: its header, then its entry. A last
        // line without its line end gets one first, and a new entry of its
        // section goes after it.
        if (!lastEnds_)
            for (TSection& s : sections_)
                if (!s.anchorEnds && s.anchor == edit.pos) {
                    s.anchor += 2;
                    s.anchorEnds = true;
                }
        const std::size_t header = text.size() - (section.size() + 4) -
                                   (key.size() + encodedValue.size() + 3);
        const TLine head = LineAt(text, header);
        sections_.emplace_back();
        TSection& s = sections_.back();
        sectionIndex_.try_emplace(Keep(head.name), static_cast<std::uint32_t>(sections_.size() - 1));
        const TLine line = LineAt(text, head.next);
        AddEntry(s, line, Keep(line.key), Keep(line.value));
        s.listed = 1;   // one key always fits
        anyLine_ = true;
        lastEnds_ = true;
        lastBlank_ = false;
        return;
    }
    const std::size_t sectionIndex = found->second;
    TSection& s = sections_[sectionIndex];
    if (const auto it = s.index.find(key); it != s.index.end()) {
        // A value replaced where it stands: the line is read again.
        const std::size_t i = it->second;
        Shift(sectionIndex, edit.pos + edit.length, delta);
        std::size_t begin = edit.pos;
        while (begin > TextStart(text) && text[begin - 1] != '\n' && text[begin - 1] != '\r')
            --begin;
        const TLine line = LineAt(text, begin);
        s.values[i] = Keep(line.value);
        s.raw[i] = {line.rawValueBegin, line.rawValueEnd};
        return;
    }
    // A new entry after the section's last one.
    Shift(sectionIndex + 1, edit.pos, delta);
    const TLine line = LineAt(text, edit.pos + (s.anchorEnds ? 0 : 2));
    AddEntry(s, line, Keep(line.key), Keep(line.value));
    if (atEnd) {
        lastEnds_ = true;
        lastBlank_ = false;
    }
    // Keys are only ever added at the end: once the buffer is full, the
    // keys it delivers stay as they are.
    if (s.listed + 1 == s.keys.size() && s.cut.empty()) {
        if (s.keyBytes + 1 <= kKeyListBuffer) {
            s.listed = s.keys.size();
        } else {
            const TKeyCut cut = CutKeys(s.keys);
            s.listed = cut.listed;
            s.cut = cut.cut;
        }
    }
}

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
                anchor = line;
            }
        } else if (inSection && line.kind == LineKind::Entry) {
            if (SameTextAnsi(line.key, key))
                return {line.rawValueBegin, line.rawValueEnd - line.rawValueBegin, std::string(encodedValue)};
            anchor = line;
        }
    }

    if (anchor) {
        const bool hasLineEnd = anchor->next > anchor->end;
        return {anchor->next, 0, hasLineEnd ? entry : "\r\n" + entry};
    }

    std::string insert;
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
