// Writes made through a parsed document, one after another, against the
// same writes planned on its bytes and a parse afresh of what they give:
// the document must plan each write where a reading of the bytes puts it,
// and answer every read afterwards as the fresh parse does.

#include "platform/IniParse.h"
#include "support/DocumentDifference.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Layout: the number of writes, then for each a section, key and value
    // length (one byte each) and their bytes; the file's bytes after them.
    std::size_t at = 0;
    const auto byte = [&]() -> std::size_t { return at < size ? data[at++] : 0; };
    const auto take = [&](std::size_t n) {
        n = std::min(n, size - at);
        std::string s(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return s;
    };
    struct TWrite {
        std::string section, key, value;
    };
    std::vector<TWrite> writes(byte() % 8);
    for (TWrite& write : writes) {
        const std::size_t sectionLength = byte() % 8;
        const std::size_t keyLength = byte() % 24;
        const std::size_t valueLength = byte() % 16;
        write = {take(sectionLength), take(keyLength), take(valueLength)};
    }
    ini::TDocument written(take(size - at));

    for (const TWrite& write : writes) {
        const std::string section(ini::NormalizeName(write.section));
        const std::string key(ini::NormalizeName(write.key));
        if (!ini::CanWriteEntry(section, key, write.value))
            continue;
        const std::string encoded = ini::EncodeValue(write.value);
        const std::string before = written.Bytes();
        written.Write(section, key, encoded);
        const ini::TEdit edit = ini::PlanWrite(before, section, key, encoded);
        const std::string expected = before.substr(0, edit.pos) + edit.insert + before.substr(edit.pos + edit.length);
        const ini::TDocument parsed(expected);
        if (const auto difference = DocumentDifference(written, parsed)) {
            std::fprintf(stderr, "after writing [%s] %s: %s\n", section.c_str(), key.c_str(), difference->c_str());
            std::abort();
        }
    }
    return 0;
}
