// A parsed settings file: every section's keys indexed for reads, and writes
// made to it in place, each where a reading of the bytes puts it.

#include "platform/IniParse.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ini {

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

} // namespace ini
