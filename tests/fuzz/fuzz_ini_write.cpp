// A write followed by a read back. The input holds the key, the value and
// the file's bytes. A refused write must change no byte; an accepted one
// must read back and leave every line it does not change as it was.

#include "FuzzPrefix.h"
#include "platform/IniFile.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const TFuzzPrefix& prefix = FuzzPrefix();
    // Layout: section length, key length, value length (one byte each), then
    // section, key, value and the file's bytes.
    const std::size_t sectionLength = data[0] % 16;
    const std::size_t keyLength = data[1] % 32;
    const std::size_t valueLength = data[2];
    const char* rest = reinterpret_cast<const char*>(data + 3);
    std::size_t left = size - 3;
    auto take = [&](std::size_t n) {
        n = std::min(n, left);
        std::string s(rest, n);
        rest += n;
        left -= n;
        return s;
    };
    const std::string section = take(sectionLength);
    const std::string key = take(keyLength);
    const std::string value = take(valueLength);
    const std::string before = take(left);

    const std::string host = prefix.driveC + "/users/u/AppData/Roaming/Pelmor/_pelmor.prj";
    std::ofstream(host, std::ios::binary | std::ios::trunc) << before;

    TIniFile ini("C:\\users\\u\\AppData\\Roaming\\Pelmor\\_pelmor.prj");
    try {
        ini.WriteString(section, key, value);
    } catch (const EIniFileException&) {
        if (ReadAll(host) != before)
            std::abort();   // a refused write changed the file
        return 0;
    }
    const std::string after = ReadAll(host);

    // The value reads back (cut to what a read delivers).
    if (ini.ReadString(section, key, "\x01missing") != value.substr(0, 2047))
        std::abort();

    // Only one place changed, and the bytes it replaced hold no line end:
    // no line of the old file was removed, merged or split.
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const std::string replaced = before.substr(head, before.size() - head - tail);
    if (replaced.find_first_of("\r\n") != std::string::npos)
        std::abort();
    return 0;
}
