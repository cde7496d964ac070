/*
 * Puts the same questions to both documents and returns a short text naming the first answer that
 * differs. The bytes must match first, since the names read from them then drive the questions,
 * section by section. Planned writes are held against the free planner run on those bytes.
 */
#include "support/DocumentDifference.h"

#include <set>
#include <vector>

namespace {

bool SameEdit(const ini::TEdit& a, const ini::TEdit& b)
{
    return a.pos == b.pos && a.length == b.length && a.insert == b.insert;
}

} // namespace

std::optional<std::string> DocumentDifference(ini::TDocument& written, const ini::TDocument& parsed)
{
    const std::string& bytes = parsed.Bytes();
    if (written.Bytes() != bytes)
        return "the bytes";
    // Every name the file uses, and one it does not.
    std::set<std::string> sections = {"no such section"};
    // The set compares byte by byte, so spellings that differ only in case are each asked about.
    // The seeded name keeps it from being empty, which keys.begin() below needs.
    std::set<std::string> keys = {"no such key"};
    ini::TLineReader reader(bytes);
    ini::TLine line;
    while (reader.Next(line)) {
        if (line.kind == ini::LineKind::Section)
            sections.insert(std::string(line.name));
        else if (line.kind == ini::LineKind::Entry)
            keys.insert(std::string(line.key));
    }
    for (const std::string& section : sections) {
        const std::string where = "[" + section + "]";
        const auto listed = parsed.ListKeys(section);
        if (written.ListKeys(section) != listed)
            return where + " keys";
        const ini::TWholeKeys whole = parsed.WholeKeys(section);
        const ini::TWholeKeys other = written.WholeKeys(section);
        if (other.keys != whole.keys || other.total != whole.total)
            return where + " whole keys";
        const std::size_t count = parsed.ListedKeyCount(section);
        if (written.ListedKeyCount(section) != count || count != listed.size())
            return where + " listed key count";
        // With 3 listed keys this asks from 0, 2 and 3; with none, from 0 each time, as count - 1
        // would wrap.
        for (const std::size_t first : {std::size_t(0), count > 0 ? count - 1 : 0, count})
            if (written.ListKeysFrom(section, first) != parsed.ListKeysFrom(section, first))
                return where + " keys from " + std::to_string(first);
        // Keys of other sections are asked for here too, so one answered under the wrong section
        // shows.
        std::set<std::string> probes = keys;
        probes.insert(listed.begin(), listed.end());
        for (const std::string& key : probes) {
            if (written.Find(section, key) != parsed.Find(section, key))
                return where + " value of " + key;
            if (written.KeyListed(section, key) != parsed.KeyListed(section, key))
                return where + " listing of " + key;
        }
        // The second key is the first in byte order, perhaps from another section.
        for (const char* key : {"new key", keys.begin()->c_str()})
            if (!SameEdit(written.PlanWrite(section, key, "v"), ini::PlanWrite(bytes, section, key, "v")))
                return where + " write of " + key;
    }
    return std::nullopt;
}
