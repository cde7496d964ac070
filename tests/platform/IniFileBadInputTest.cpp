// Whatever a settings file holds, or whatever stands at its name, reading
// gives values or defaults and never fails.

#include "platform/IniFile.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Keys = std::vector<AnsiString>;

class IniFileBadInput : public testing::Test {
protected:
    TTempPrefix prefix;
    const AnsiString name = "C:\\cfg\\a.ini";
    // Must be declared after prefix, because members are initialized in the order of their
    // declaration and this one uses it.
    const std::string host = prefix.HostOfC("C:\\cfg\\a.ini");
};

std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 engine(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(engine() & 0xFF);
    return bytes;
}

void ExpectOnlyDefaults(const TIniFile& ini)
{
    EXPECT_EQ(ini.ReadString("s", "k", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("s", "k", 7), 7);
    EXPECT_TRUE(ini.ReadBool("s", "k", true));
    EXPECT_EQ(ini.ReadDateTime("s", "k", 2.5), 2.5);
    // The lists start with an entry, to show that a read that finds nothing empties them and
    // doesn't leave old contents.
    Keys keys {"stale"};
    ini.ReadSection("s", keys);
    EXPECT_TRUE(keys.empty());
    keys = {"stale"};
    ini.ReadSectionValues("s", keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(ini.ValueExists("s", "k"));
}

struct TOddObject {
    const char* name;
    std::function<void(const std::string& host)> make;
};

void PrintTo(const TOddObject& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time beside the fixture's.
class IniFileOddObject : public IniFileBadInput, public testing::WithParamInterface<TOddObject> {};

TEST_P(IniFileOddObject, GivesDefaults)
{
    // The makers create only the last part of the path, so its folder has to exist first.
    MakeHostDirs(prefix.HostOfC("C:\\cfg"));
    GetParam().make(host);
    ExpectOnlyDefaults(TIniFile(name));
}

// Opening a fifo for reading normally waits for a writer, and none ever comes here, so a plain
// blocking open would hang the test. NoSuchFile leaves the folder empty on purpose.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileOddObject,
    testing::Values(TOddObject {"Folder", [](const std::string& h) { fs::create_directory(h); }},
                    TOddObject {"Fifo", [](const std::string& h) { ASSERT_EQ(::mkfifo(h.c_str(), 0666), 0); }},
                    TOddObject {"DanglingLink", [](const std::string& h) { fs::create_symlink("nowhere.ini", h); }},
                    TOddObject {"EmptyFile", [](const std::string& h) { WriteHostFile(h, ""); }},
                    TOddObject {"NoSuchFile", [](const std::string&) {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(IniFileBadInput, UnreadableFileGivesDefaultsOrItsValues)
{
    WriteHostFile(host, "[s]\r\nk=1\r\n");
    fs::permissions(host, fs::perms::none);
    const TIniFile ini(name);
    // The superuser reads it all the same; anyone else gets the defaults.
    if (::geteuid() == 0) {
        EXPECT_EQ(ini.ReadString("s", "k", "d"), "1");
    } else {
        ExpectOnlyDefaults(ini);
    }
}

TEST_F(IniFileBadInput, BinaryAndNulBytesAroundARealSection)
{
    // Below and above the size up to which files are kept parsed.
    for (std::size_t size : {std::size_t {64} << 10, std::size_t {3} << 20}) {
        const std::string garbage = RandomBytes(size, 1234);
        // The line break after the garbage ends its last line, so that "[after]" starts a line of
        // its own.
        WriteHostFile(host, garbage + "\r\n[after]\r\nk=v\r\n");
        TIniFile ini(name);
        EXPECT_EQ(ini.ReadString("after", "k", "d"), "v") << size;
        Keys keys;
        ini.ReadSection("after", keys);
        EXPECT_EQ(keys, Keys {"k"});
        // What these sections hold depends on the random bytes, so nothing is compared; the calls
        // only have to return.
        for (const char* section : {"", "s", "\x83", "Lists"}) {
            ini.ReadSection(section, keys);
            ini.ReadSectionValues(section, keys);
            ini.ReadString(section, "k", "");
        }
        // A write goes after the section's entry and keeps the rest.
        ini.WriteString("after", "j", "w");
        EXPECT_EQ(ReadHostFile(host), garbage + "\r\n[after]\r\nk=v\r\nj=w\r\n") << size;
    }
}

TEST_F(IniFileBadInput, InvalidShiftJisIsBytes)
{
    // Lone lead bytes: at a value's end, as a key, and before the "]" of a
    // would-be header, where it takes the "]" as its second byte.
    WriteHostFile(host, "[s]\r\nk=\x83\r\n\x83=1\r\n[\x83]\r\nx=2\r\n\xFC\xFC\xFC=3\r\n");
    const TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("s", "k", ""), "\x83");
    EXPECT_EQ(ini.ReadString("s", "\x83", ""), "1");
    EXPECT_EQ(ini.ReadString("s", "x", ""), "2");
    EXPECT_EQ(ini.ReadString("s", "\xFC\xFC\xFC", ""), "3");
    Keys keys;
    ini.ReadSection("s", keys);
    // The keys come in file order. The line "[\x83]" is neither a header nor an entry, so it is
    // not listed and x still belongs to s.
    EXPECT_EQ(keys, (Keys {"k", "\x83", "x", "\xFC\xFC\xFC"}));
}

TEST_F(IniFileBadInput, MegabyteLines)
{
    std::string longKey(1 << 20, 'k');
    // A different first letter shows that a shortened key or value keeps its beginning; the line
    // below does the same for the value.
    longKey[0] = 'K';
    std::string longValue(1 << 20, 'v');
    longValue[0] = 'V';
    std::string text = "[s]\r\nshort=";
    text += longValue + "\r\n" + longKey + "=1\r\nafter=2\r\n";
    text.append(1 << 20, '[').append("\r\n");   // no "]": no header
    WriteHostFile(host, text);
    const TIniFile ini(name);
    // A value is given up to 2,047 bytes, while a key of a megabyte is still matched in full.
    EXPECT_EQ(ini.ReadString("s", "short", ""), longValue.substr(0, 2047));
    EXPECT_EQ(ini.ReadString("s", longKey, ""), "1");
    EXPECT_EQ(ini.ReadString("s", "after", ""), "2");
    Keys keys;
    ini.ReadSection("s", keys);
    // The key list has room for 16,382 bytes, counting a zero after each whole key. "short" takes
    // 6 of them, the long key is cut to the remaining 16,376, and "after" gets no room.
    EXPECT_EQ(keys, (Keys {"short", longKey.substr(0, 16382 - 6)}));
    // A key that is cut or left out of the list doesn't count as existing, although ReadString
    // finds its value.
    EXPECT_FALSE(ini.ValueExists("s", longKey));
    EXPECT_FALSE(ini.ValueExists("s", "after"));
}

TEST_F(IniFileBadInput, HundredMegabyteFile)
{
    std::string text = "[big]\r\n";
    text.reserve((100u << 20) + 64);
    char line[64];
    for (int i = 0; text.size() < (100u << 20); ++i) {
        // Each line is 37 bytes long, so with the 7 bytes of the header the loop stops after
        // 2,833,989 entries, at exactly 100 MiB.
        const int n = std::snprintf(line, sizeof line, "key%08d=value of entry %08d\r\n", i, i);
        text.append(line, static_cast<std::size_t>(n));
    }
    text += "[end]\r\nk=v\r\n";
    WriteHostFile(host, text);
    text.clear();
    // clear alone keeps the capacity; this asks for the memory back before the file is read.
    text.shrink_to_fit();

    const TIniFile ini(name);
    // The last section lies behind all the entries, so the whole file has to be searched.
    EXPECT_EQ(ini.ReadString("end", "k", ""), "v");
    EXPECT_EQ(ini.ReadString("big", "key00000007", ""), "value of entry 00000007");
    Keys keys;
    ini.ReadSection("big", keys);
    // 12 bytes for each key with its zero: 1,365 whole, then 2 bytes.
    ASSERT_EQ(keys.size(), 1366u);
    EXPECT_EQ(keys[1364], "key00001364");
    EXPECT_EQ(keys[1365], "ke");
    Keys entries;
    ini.ReadSectionValues("big", entries);
    ASSERT_EQ(entries.size(), 1366u);
    EXPECT_EQ(entries[1364], "key00001364=value of entry 00001364");
    // The shortened key "ke" matches no entry, so its line carries an empty value.
    EXPECT_EQ(entries[1365], "ke=");
}

} // namespace
