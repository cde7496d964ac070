// Any bytes as a settings file: every read operation runs on it and none
// may fail, crash or break the key list's 16,384-byte rule.

#include "FuzzPrefix.h"
#include "platform/IniFile.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TFuzzPrefix& prefix = FuzzPrefix();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(prefix.driveC + "/Program Files/Pelmor/_pelmor.prj", std::ios::binary | std::ios::trunc) << bytes;

    const TIniFile ini("C:\\Program Files\\Pelmor\\_pelmor.prj");
    std::vector<AnsiString> sections = {"Lists", "Project", "ExecuteOption", ""};
    // Section names that the file itself uses, so its content is reached.
    for (std::size_t pos = 0; (pos = bytes.find('[', pos)) != std::string::npos && sections.size() < 12; ++pos) {
        const std::size_t end = bytes.find(']', pos);
        if (end == std::string::npos)
            break;
        sections.push_back(bytes.substr(pos + 1, end - pos - 1));
    }
    for (const AnsiString& section : sections) {
        std::vector<AnsiString> keys;
        ini.ReadSection(section, keys);
        std::size_t buffer = 1;
        for (const AnsiString& key : keys) {
            buffer += key.size() + 1;
            if (key.empty())
                std::abort();   // an empty key would end the list early
        }
        if (buffer > 16384)
            std::abort();
        std::vector<AnsiString> entries;
        ini.ReadSectionValues(section, entries);
        if (entries.size() != keys.size())
            std::abort();
        for (const AnsiString& key : keys) {
            if (!ini.ValueExists(section, key))
                std::abort();
            if (ini.ReadString(section, key, "").size() > 2047)
                std::abort();
            (void)ini.ReadInteger(section, key, 7);
            (void)ini.ReadBool(section, key, true);
            (void)ini.ReadDateTime(section, key, 1.5);
        }
        (void)ini.ReadString(section, "missing key", "default");
    }
    return 0;
}
