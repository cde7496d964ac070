// TIniFile on real files, named by Windows paths in a throwaway prefix.

#include "platform/IniFile.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Keys = std::vector<AnsiString>;

// Members are initialised in the order they are declared, so prefix has to stay above host, which
// is asked from it. name and host mean the same file, as TIniFile and as the host see it. Tests
// whose first write comes from TIniFile make C:\cfg themselves, because a write into a missing
// folder has to fail.
class IniFileTest : public testing::Test {
protected:
    TTempPrefix prefix;
    const AnsiString name = "C:\\cfg\\a.ini";
    const std::string host = prefix.HostOfC("C:\\cfg\\a.ini");

    void Put(const std::string& bytes) const { WriteHostFile(host, bytes); }
    std::string Bytes() const { return ReadHostFile(host); }
    // A directory is walked in no fixed order, hence the set. Comparing the whole folder also
    // shows a temporary file that was left behind.
    std::set<std::string> FolderEntries(const std::string& folder) const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.insert(e.path().filename().string());
        return names;
    }
};

const AnsiString& WriteErrorTail()
{
    static const AnsiString tail = Ansi(" に書き込めません");
    return tail;
}

AnsiString CreateErrorText(const AnsiString& fileName, int err)
{
    return Ansi("ファイル \"") + fileName + Ansi("\". ") + std::generic_category().message(err) +
           Ansi(" を作成できません");
}

// Passes only for EIniFileException with the exact text: the name as the caller wrote it, not the
// host path, followed by the tail. Another exception type leaves this function and fails the test.
void ExpectWriteError(const std::function<void()>& write, const AnsiString& fileName)
{
    try {
        write();
        ADD_FAILURE() << "the write did not fail";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.what(), fileName + WriteErrorTail());
    }
}

// --- Reading ----------------------------------------------------------------

TEST_F(IniFileTest, ReadStringGivesTheValueOrTheDefault)
{
    Put("[Project]\r\nName=x\r\nEmpty=\r\n");
    const TIniFile ini(name);
    EXPECT_EQ(ini.FileName(), name);
    EXPECT_EQ(ini.ReadString("Project", "Name", "d"), "x");
    EXPECT_EQ(ini.ReadString("Project", "Empty", "d"), "");   // present though empty: no default
    EXPECT_EQ(ini.ReadString("Project", "Missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("Missing", "Name", "d"), "d");
    // A missing file or folder is no error when reading: it gives the default just as a missing
    // key does.
    EXPECT_EQ(TIniFile("C:\\cfg\\none.ini").ReadString("Project", "Name", "d"), "d");
    EXPECT_EQ(TIniFile("C:\\nofolder\\a.ini").ReadString("Project", "Name", "d"), "d");
    // The file's name is a Windows name: any case, either separator.
    EXPECT_EQ(TIniFile("c:/CFG/A.INI").ReadString("project", "NAME", "d"), "x");
}

TEST_F(IniFileTest, ReadStringCutsValuesTo2047Bytes)
{
    for (std::size_t n : {2046u, 2047u, 2048u, 3000u}) {
        std::string value(n, 'v');
        value[0] = 'A';
        value[2046] = 'Z';
        Put("[s]\r\nk=" + value + "\r\n");
        // Values of 2,046 and 2,047 bytes are expected whole; 2,048 loses one byte.
        const std::string expected = value.substr(0, 2047);
        EXPECT_EQ(TIniFile(name).ReadString("s", "k", ""), expected) << n;
        Keys entries;
        // Here the limit applies to the value alone, so the entry may be 2 bytes longer for its
        // "k=".
        TIniFile(name).ReadSectionValues("s", entries);
        EXPECT_EQ(entries, Keys {"k=" + expected}) << n;
    }
}

// One text read in three ways. Where the two bool columns differ, the text gave no answer and the
// default came through; where they agree, the text decided. "0x1F" is integer 31 and, being
// nonzero, true, but no date, so the default -1 is expected. "38353.5" is the reverse: a date, but
// neither integer nor bool.
struct TTypedCase {
    const char* name;
    std::optional<std::string> text;   // the value in the file; nothing: no such key
    int asInteger;                     // with default 7
    bool asBoolDefaultTrue;
    bool asBoolDefaultFalse;
    double asDateTime;                 // with default -1
};

void PrintTo(const TTypedCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface is added instead of deriving from TestWithParam, which brings in
// testing::Test as well and would give the class two Test bases.
class IniFileTypedRead : public IniFileTest, public testing::WithParamInterface<TTypedCase> {};

TEST_P(IniFileTypedRead, DecodesTheTextOrGivesTheDefault)
{
    const TTypedCase& c = GetParam();
    // The other key keeps the section present, so Missing is about an absent key and not an absent
    // section. Empty writes "k=", a key that exists; unlike ReadString, the typed reads still give
    // the default for it.
    Put("[s]\r\nother=1\r\n" + (c.text ? "k=" + *c.text + "\r\n" : std::string()));
    const TIniFile ini(name);
    EXPECT_EQ(ini.ReadInteger("s", "k", 7), c.asInteger);
    EXPECT_EQ(ini.ReadBool("s", "k", true), c.asBoolDefaultTrue);
    EXPECT_EQ(ini.ReadBool("s", "k", false), c.asBoolDefaultFalse);
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("s", "k", -1), c.asDateTime);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileTypedRead,
    testing::Values(TTypedCase {"Missing", std::nullopt, 7, true, false, -1},
                    TTypedCase {"Empty", "", 7, true, false, -1},
                    TTypedCase {"Zero", "0", 0, false, false, 0},
                    TTypedCase {"One", "1", 1, true, true, 1},
                    TTypedCase {"Two", "2", 2, true, true, 2},
                    TTypedCase {"MinusOne", "-1", -1, true, true, -1},
                    TTypedCase {"Hex0x", "0x1F", 31, true, true, -1},
                    TTypedCase {"HexDollar", "$1F", 31, true, true, -1},
                    TTypedCase {"TrailingJunk", "12abc", 7, true, false, -1},
                    TTypedCase {"Word", "yes", 7, true, false, -1},
                    TTypedCase {"BlanksAndQuotes", " \"5\" ", 5, true, true, 5},
                    TTypedCase {"DateTime", "38353.5", 7, true, false, 38353.5},
                    TTypedCase {"Exponent", "1.5E-5", 7, true, false, 1.5e-5}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(IniFileTest, ListsKeysEntriesAndExistence)
{
    Put("[Lists]\r\nC:\\b.prj=1\r\nC:\\a.prj='0'\r\nc:\\B.PRJ=dup\r\nC:\\e.prj=\r\n;C:\\x.prj=1\r\n"
        "[Other]\r\nk=v\r\n");
    const TIniFile ini(name);
    // The lists start out with a stale item to show that a call replaces the content and does not
    // add to it. A missing section or file has to empty them too.
    Keys keys {"stale"};
    ini.ReadSection("Lists", keys);
    EXPECT_EQ(keys, (Keys {"C:\\b.prj", "C:\\a.prj", "C:\\e.prj"}));
    Keys entries {"stale"};
    ini.ReadSectionValues("lists", entries);
    // Entries are put together from the key and the decoded value: the quotes around 0 are gone,
    // and the repeated c:\B.PRJ adds nothing, so b.prj keeps its first spelling and its first
    // value.
    EXPECT_EQ(entries, (Keys {"C:\\b.prj=1", "C:\\a.prj=0", "C:\\e.prj="}));

    EXPECT_TRUE(ini.ValueExists("Lists", "c:\\A.PRJ"));
    EXPECT_TRUE(ini.ValueExists("Lists", "C:\\e.prj"));   // an empty value counts
    EXPECT_FALSE(ini.ValueExists("Lists", "C:\\x.prj"));  // commented out
    EXPECT_FALSE(ini.ValueExists("Lists", "k"));
    EXPECT_FALSE(ini.ValueExists("Missing", "k"));

    ini.ReadSection("Missing", keys);
    EXPECT_TRUE(keys.empty());
    const TIniFile none("C:\\cfg\\none.ini");
    entries = {"stale"};
    none.ReadSectionValues("Lists", entries);
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(none.ValueExists("Lists", "C:\\b.prj"));
}

TEST_F(IniFileTest, KeyListStopsAt16384Bytes)
{
    // 600 keys of 31 bytes, 32 with their zero byte: 511 fit whole in the
    // buffer, then the first 30 bytes of the next.
    std::string text = "[Lists]\r\n";
    Keys all;
    for (int i = 0; i < 600; ++i) {
        char key[40];
        // The fixed four digits keep each key at 31 bytes. 511 keys take 511 * 32 = 16,352 of the
        // 16,384 bytes; of the 32 left, two go to zero bytes, which leaves 30 for the next key.
        std::snprintf(key, sizeof key, "C:\\Pelmor\\project%04d.prj.xxxxx", i);
        all.emplace_back(key);
        text += all.back() + "=1\r\n";
    }
    Put(text);
    const TIniFile ini(name);

    Keys keys;
    ini.ReadSection("Lists", keys);
    // An ASSERT, because the checks below index up to 511 and would run past the end of a shorter
    // list.
    ASSERT_EQ(keys.size(), 512u);
    EXPECT_EQ(Keys(keys.begin(), keys.begin() + 511), Keys(all.begin(), all.begin() + 511));
    EXPECT_EQ(keys[511], all[511].substr(0, 30));

    Keys entries;
    ini.ReadSectionValues("Lists", entries);
    ASSERT_EQ(entries.size(), 512u);
    EXPECT_EQ(entries[510], all[510] + "=1");
    EXPECT_EQ(entries[511], all[511].substr(0, 30) + "=");   // no such key: empty value

    // ValueExists is expected to go by the listed keys: it denies the key that was cut and also
    // the last one, although ReadBool finds that last one in the same file.
    EXPECT_TRUE(ini.ValueExists("Lists", all[510]));
    EXPECT_FALSE(ini.ValueExists("Lists", all[511]));
    EXPECT_FALSE(ini.ValueExists("Lists", all[599]));
    EXPECT_TRUE(ini.ReadBool("Lists", all[599], false));   // still readable one by one
}

TEST_F(IniFileTest, KeyCutShortReadsAsWhateverKeyItSpells)
{
    // 16,000 bytes of keys, then a key that the buffer cuts to 382 bytes,
    // and later a key spelled like that piece. Small files are kept parsed,
    // large ones read in one pass: both must list the same.
    std::string text = "[Lists]\r\n";
    Keys expected;
    for (int i = 0; i < 160; ++i) {
        std::string key = "key";
        key += std::to_string(i);
        key.resize(99, '.');
        text += key + "=" + std::to_string(i) + "\r\n";
        expected.push_back(key + "=" + std::to_string(i));
    }
    // "ab" and 380 x are 382 bytes, exactly what is left: 16,384 - 160 * 100 - 2. The key with
    // TAIL is cut down to this piece, and the value is then looked up under the piece, which finds
    // the later key. So the entry says later and not cut.
    std::string piece = "ab";
    piece.append(380, 'x');
    text += piece + "TAIL=cut\r\n" + piece + "=later\r\n";
    expected.push_back(piece + "=later");
    // The padding is a comment in a section of its own, so the file grows by 3 MiB while Lists
    // stays the same.
    for (std::size_t padding : {std::size_t {0}, std::size_t {3} << 20}) {
        Put(text + "[pad]\r\n;" + std::string(padding, 'p') + "\r\n");
        Keys entries;
        TIniFile(name).ReadSectionValues("Lists", entries);
        EXPECT_EQ(entries, expected) << padding;
        EXPECT_TRUE(TIniFile(name).ValueExists("Lists", piece));
        EXPECT_FALSE(TIniFile(name).ValueExists("Lists", piece + "TAIL"));
    }
}

// --- Writing ----------------------------------------------------------------

TEST_F(IniFileTest, WritesCreateTheFileAndEncodeValues)
{
    MakeHostDirs(prefix.HostOfC("C:\\cfg"));
    TIniFile ini(name);
    ini.WriteString("Lists", "C:\\a.prj", "1");
    EXPECT_EQ(Bytes(), "[Lists]\r\nC:\\a.prj=1\r\n");

    ini.WriteInteger("Project", "SourceItems", -5);
    ini.WriteBool("Project", "Compression", true);
    ini.WriteBool("Project", "ConfirmFileCheck", false);
    ini.WriteDateTime("Project", "UpdateDate", 38353.5);
    // A second write replaces the value where it stands: SourceItems goes from -5 to 12 and stays
    // ahead of Compression.
    ini.WriteInteger("Project", "SourceItems", 12);
    EXPECT_EQ(Bytes(), "[Lists]\r\nC:\\a.prj=1\r\n\r\n[Project]\r\nSourceItems=12\r\nCompression=1\r\n"
                       "ConfirmFileCheck=0\r\nUpdateDate=38353.5\r\n");

    EXPECT_EQ(ini.ReadInteger("Project", "SourceItems", 0), 12);
    EXPECT_TRUE(ini.ReadBool("Project", "Compression", false));
    EXPECT_FALSE(ini.ReadBool("Project", "ConfirmFileCheck", true));
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("Project", "UpdateDate", 0), 38353.5);
}

TEST_F(IniFileTest, WritesKeepEveryByteTheyDoNotChange)
{
    // The old value of Name goes as a whole, since a ";" inside a value starts no comment, while
    // the blanks around it stay. Destination lands under the first [Project], right after
    // Version=1, with CR LF although its neighbours end in LF. The garbage line has no line end,
    // so it gets one before the blank line and [Lists] are appended.
    Put("\xEF\xBB\xBF; user's notes\n"
        "[Project]\n"
        "  Name = old name ; no comment here\n"
        "Version=1\n"
        "\n"
        "; trailing comment\n"
        "[ExecuteOption]\t\n"
        "Interval=90\n"
        "[Project]\n"
        "Name=dup\n"
        "garbage line");
    TIniFile ini(name);
    ini.WriteString("Project", "Name", "new");
    ini.WriteString("project", "Destination", "D:\\x");
    ini.WriteInteger("ExecuteOption", "Interval", 5);
    ini.WriteString("Lists", "C:\\a.prj", "1");
    EXPECT_EQ(Bytes(), "\xEF\xBB\xBF; user's notes\n"
                       "[Project]\n"
                       "  Name = new\n"
                       "Version=1\n"
                       "Destination=D:\\x\r\n"
                       "\n"
                       "; trailing comment\n"
                       "[ExecuteOption]\t\n"
                       "Interval=5\n"
                       "[Project]\n"
                       "Name=dup\n"
                       "garbage line\r\n"
                       "\r\n"
                       "[Lists]\r\n"
                       "C:\\a.prj=1\r\n");
    EXPECT_EQ(ini.ReadString("Project", "Name", ""), "new");
}

TEST_F(IniFileTest, WrittenValuesReadBackExactly)
{
    MakeHostDirs(prefix.HostOfC("C:\\cfg"));
    TIniFile ini(name);
    const Keys values {" lead", "trail\t", "\"quoted\"", "'single'", "\"", "", "a=b", "[x]", ";x",
                       std::string(5000, 'x'), Ansi("設定ソ")};
    const auto keyOf = [](std::size_t i) { return AnsiString("k").append(std::to_string(i)); };
    // All values are written before the first is read, so a write that damages a neighbour's entry
    // shows up.
    for (std::size_t i = 0; i < values.size(); ++i)
        ini.WriteString("s", keyOf(i), values[i]);
    // The 5,000 x are written in full, but a read gives at most 2,047 bytes; the shorter values
    // pass through substr unchanged.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(ini.ReadString("s", keyOf(i), "def"), values[i].substr(0, 2047)) << i;
    // Names are taken as the file holds them: without surrounding blanks.
    ini.WriteString(" s ", "\tk0 ", "again");
    EXPECT_EQ(ini.ReadString("s", "k0", ""), "again");
    Keys keys;
    ini.ReadSection("s", keys);
    // The count still equals the number of values, so the write to "\tk0 " in " s " replaced k0
    // and made no second key.
    EXPECT_EQ(keys.size(), values.size());
}

TEST_F(IniFileTest, RefusedEntriesChangeNothing)
{
    Put("[s]\r\nk=1\r\n");
    TIniFile ini(name);
    // Written as they stand, several of these would change their meaning: key a=b with value 1
    // would read back as a with b=1, ;k would be a comment, and the key of two blanks is empty
    // once trimmed.
    const struct {
        std::string section, key, value;
    } refused[] = {{"s", "k", "1\r\n[Lists]\r\nC:\\evil.prj=1"}, {"s", "k", "a\nb"}, {"s", "k", "a\rb"},
                   {"s", "k\r\nx", "1"}, {"s\n", "k", "1"}, {"s", "k", std::string("a\0b", 3)},
                   {"s", std::string("k\0x", 3), "1"}, {"s", "a=b", "1"}, {"s", "[k]", "1"}, {"s", ";k", "1"},
                   {"s", "", "1"}, {"s", "  ", "1"}, {"a]b", "k", "1"}};
    for (const auto& r : refused) {
        ExpectWriteError([&] { ini.WriteString(r.section, r.key, r.value); }, name);
        EXPECT_EQ(Bytes(), "[s]\r\nk=1\r\n");
    }
    // Refused before anything is created.
    TIniFile fresh("C:\\cfg\\fresh.ini");
    // C:\cfg exists by now, so the write fails because of the line end in the value and not for
    // want of a folder.
    ExpectWriteError([&] { fresh.WriteString("s", "k", "a\r\nb"); }, "C:\\cfg\\fresh.ini");
    EXPECT_FALSE(HostExists(prefix.HostOfC("C:\\cfg\\fresh.ini")));
}

TEST_F(IniFileTest, WriteIntoMissingFolderFails)
{
    const AnsiString missing = Ansi("C:\\設定\\無い\\a.ini");
    MakeHostDirs(prefix.HostOfC("C:\\cfg"));
    ExpectWriteError([&] { TIniFile(missing).WriteString("s", "k", "v"); }, missing);
    ExpectWriteError([&] { TIniFile(missing).WriteBool("s", "k", true); }, missing);
    // The drive still holds only cfg: a failed write must not create the folders that its path
    // lacks.
    EXPECT_EQ(FolderEntries(prefix.DriveC()), (std::set<std::string> {"cfg"}));
}

TEST_F(IniFileTest, WriteOntoReadOnlyFileFails)
{
    Put("[s]\r\nk=1\r\n");
    // On POSIX systems, putting a new file in the place of another needs write permission on the
    // folder, not on the file, so 0444 would not stop a rename. The write has to be refused
    // because of the file's own mode, and mode, bytes and folder must come out as before.
    fs::permissions(host, fs::perms(0444));
    ExpectWriteError([&] { TIniFile(name).WriteString("s", "k", "2"); }, name);
    ExpectWriteError([&] { TIniFile(name).WriteString("t", "new", "2"); }, name);
    EXPECT_EQ(Bytes(), "[s]\r\nk=1\r\n");
    EXPECT_EQ(fs::status(host).permissions(), fs::perms(0444));
    EXPECT_EQ(FolderEntries(prefix.HostOfC("C:\\cfg")), (std::set<std::string> {"a.ini"}));
    // Read-only for writes only.
    EXPECT_EQ(TIniFile(name).ReadInteger("s", "k", 0), 1);
}

TEST_F(IniFileTest, WriteIntoReadOnlyFolderFails)
{
    Put("[s]\r\nk=1\r\n");
    const std::string folder = prefix.HostOfC("C:\\cfg");
    // Here the file is writable but its folder is not. Permission bits do not hold back root, so
    // the test needs an ordinary user.
    fs::permissions(folder, fs::perms(0555));
    ExpectWriteError([&] { TIniFile(name).WriteString("s", "k", "2"); }, name);
    ExpectWriteError([&] { TIniFile("C:\\cfg\\new.ini").WriteString("s", "k", "2"); }, "C:\\cfg\\new.ini");
    // Write permission is given back before the checks, so that the files can be deleted again
    // whatever the checks find. ExpectWriteError records a failed expectation without leaving the
    // test, so this line is still reached after one.
    fs::permissions(folder, fs::perms(0755));
    EXPECT_EQ(Bytes(), "[s]\r\nk=1\r\n");
    EXPECT_EQ(FolderEntries(folder), (std::set<std::string> {"a.ini"}));
}

TEST_F(IniFileTest, WriteToNameOfNothingOrAFolderFails)
{
    MakeHostDirs(prefix.HostOfC("C:\\cfg\\sub.ini"));
    // A drive that is not there, a network path, a folder, and a name that ends in half a
    // character. For all four, writing raises the error while reading just gives the default.
    for (const AnsiString& bad : {AnsiString("Q:\\a.ini"), AnsiString("\\\\server\\share\\a.ini"),
                                  AnsiString("C:\\cfg\\sub.ini"), AnsiString("C:\\cfg\\\x83")}) {
        ExpectWriteError([&] { TIniFile(bad).WriteString("s", "k", "v"); }, bad);
        EXPECT_EQ(TIniFile(bad).ReadString("s", "k", "d"), "d");
    }
}

TEST_F(IniFileTest, ReplacementKeepsModeAndLeavesNoTemporaryFile)
{
    Put("[s]\r\nk=1\r\n");
    fs::permissions(host, fs::perms(0640));
    TIniFile(name).WriteString("s", "k", "2");
    EXPECT_EQ(fs::status(host).permissions(), fs::perms(0640));

    // The umask belongs to the whole process, so it is put back right after the write. 027 takes
    // 0666 down to 0640, the mode expected of a newly created file; the replaced file above keeps
    // the mode it had.
    const mode_t oldMask = ::umask(027);
    TIniFile("C:\\cfg\\new.ini").WriteString("s", "k", "2");
    ::umask(oldMask);
    EXPECT_EQ(fs::status(prefix.HostOfC("C:\\cfg\\new.ini")).permissions(), fs::perms(0640));
    EXPECT_EQ(FolderEntries(prefix.HostOfC("C:\\cfg")), (std::set<std::string> {"a.ini", "new.ini"}));
}

TEST_F(IniFileTest, WriteThroughSymbolicLinkReplacesItsTarget)
{
    const std::string real = prefix.HostOfC("C:\\real\\b.ini");
    WriteHostFile(real, "[s]\r\nk=1\r\n");
    MakeHostDirs(prefix.HostOfC("C:\\cfg"));
    // The link's target is relative and is resolved from cfg, the folder of the link. A rename
    // onto the link's own path would turn the link into a regular file and leave b.ini as it was;
    // the checks below rule out both.
    fs::create_symlink("../real/b.ini", host);
    TIniFile(name).WriteString("s", "k", "2");
    EXPECT_TRUE(fs::is_symlink(host));
    EXPECT_EQ(ReadHostFile(real), "[s]\r\nk=2\r\n");
    EXPECT_EQ(TIniFile(name).ReadString("s", "k", ""), "2");
}

// --- Comment header ------------------------------------------------------------

TEST_F(IniFileTest, CommentHeaderReplacesTheWholeFile)
{
    const AnsiString header = Ansi(";Pelmor for Windows 9x/NT Initilization File\r\n;注意\r\n\r\n");
    Put("[Lists]\r\nC:\\old.prj=1\r\n");
    SaveCommentHeader(name, header);
    // The header comes out with one line end added, and an empty header gives a file of just that.
    // Since a blank line now ends the file, the [Lists] written next gets no further one.
    EXPECT_EQ(Bytes(), header + "\r\n");
    // The first entry's section follows the header's blank lines.
    TIniFile(name).WriteString("Lists", "C:\\a.prj", "1");
    EXPECT_EQ(Bytes(), header + "\r\n[Lists]\r\nC:\\a.prj=1\r\n");

    SaveCommentHeader("C:\\cfg\\new.prj", "");
    EXPECT_EQ(ReadHostFile(prefix.HostOfC("C:\\cfg\\new.prj")), "\r\n");
}

TEST_F(IniFileTest, CommentHeaderErrorsNameFileAndCause)
{
    Put("[s]\r\nk=1\r\n");
    fs::permissions(host, fs::perms(0444));
    // Unlike the entry writes, these errors carry the system's cause: EACCES for a file without
    // write permission, ENOENT for a missing folder, EISDIR for a folder in the file's place.
    const auto expectCreateError = [](const AnsiString& fileName, int err) {
        try {
            SaveCommentHeader(fileName, ";x\r\n");
            ADD_FAILURE() << "no error";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.what(), CreateErrorText(fileName, err));
        }
    };
    expectCreateError(name, EACCES);
    EXPECT_EQ(Bytes(), "[s]\r\nk=1\r\n");
    expectCreateError(Ansi("C:\\無い\\a.prj"), ENOENT);
    expectCreateError("C:\\cfg", EISDIR);
}

// --- Parsed-file reuse ------------------------------------------------------------

using TSettleTime = inifile_testing::TScopedSettleTime;

// The helper is void because ASSERT macros return from the function they stand in. A failure ends
// the helper only; the test itself goes on.
void SetModified(const std::string& path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Truncating and writing through the same path keeps the inode, which a replacement by rename
// would not. O_CREAT is left out, so the file must exist.
void RewriteInPlace(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

TEST_F(IniFileTest, ReuseEndsWithAChangedModificationTime)
{
    const TSettleTime settle(std::chrono::nanoseconds(0));   // status alone decides
    Put("[s]\r\nk=1\r\n");
    SetModified(host, 1'600'000'000);
    const TIniFile ini(name);
    ASSERT_EQ(ini.ReadString("s", "k", ""), "1");
    struct stat before {};
    ASSERT_EQ(::stat(host.c_str(), &before), 0);
    RewriteInPlace(host, "[s]\r\nk=2\r\n");
    SetModified(host, 1'600'000'001);
    struct stat after {};
    ASSERT_EQ(::stat(host.c_str(), &after), 0);
    // These two make sure that neither the inode nor the size can be what gives the change away.
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(ini.ReadString("s", "k", ""), "2");
    EXPECT_TRUE(ini.ValueExists("s", "k"));
}

TEST_F(IniFileTest, ReuseEndsWithAnotherFileInThePlace)
{
    const TSettleTime settle(std::chrono::nanoseconds(0));
    Put("[s]\r\nk=1\r\n");
    SetModified(host, 1'600'000'000);
    const TIniFile ini(name);
    ASSERT_EQ(ini.ReadString("s", "k", ""), "1");
    const std::string other = host + ".other";
    WriteHostFile(other, "[s]\r\nk=2\r\n");
    SetModified(other, 1'600'000'000);   // same size, same time: only the inode differs
    // rename keeps the time set on the other file and brings that file's inode to this path.
    fs::rename(other, host);
    EXPECT_EQ(ini.ReadString("s", "k", ""), "2");
}

TEST_F(IniFileTest, ChangeRightAfterAReadIsSeen)
{
    // Where the file system's times are coarse (one clock tick; on kernels
    // before 6.13 also after a status check), a rewrite of the same size
    // right away can keep every status field; it must be seen all the same.
    Put("[s]\r\nk=1\r\n");
    const TIniFile ini(name);
    // i stays a single digit, so each rewrite has the same size. No settle time is set in this
    // test: the default one has to cover the case.
    for (int i = 2; i < 7; ++i) {
        RewriteInPlace(host, std::string("[s]\r\nk=").append(std::to_string(i)).append("\r\n"));
        EXPECT_EQ(ini.ReadInteger("s", "k", 0), i);
    }
}

TEST_F(IniFileTest, OutsideChangesAfterOwnWritesAreSeen)
{
    MakeHostDirs(prefix.HostOfC("C:\\cfg"));
    TIniFile ini(name);
    ini.WriteString("s", "k", "1");
    EXPECT_EQ(ini.ReadString("s", "k", ""), "1");
    Put("[s]\r\nk=2\r\n");
    EXPECT_EQ(ini.ReadString("s", "k", ""), "2");
    // The write is made to the file as it is now: k=2 from outside stays and j is added behind it.
    // A write based on the remembered k=1 would undo the other change.
    ini.WriteString("s", "j", "3");
    EXPECT_EQ(Bytes(), "[s]\r\nk=2\r\nj=3\r\n");
    fs::remove(host);
    EXPECT_EQ(ini.ReadString("s", "k", "gone"), "gone");
    Keys keys {"stale"};
    ini.ReadSection("s", keys);
    EXPECT_TRUE(keys.empty());
}

TEST_F(IniFileTest, ManyFilesInTurnEachReadTheirOwn)
{
    MakeHostDirs(prefix.HostOfC("C:\\cfg"));
    // By its turn in the second round, each file has had 39 others read since its last one.
    // Whether its parsed copy was kept or dropped, the number must be its own; -1 would mean that
    // the key was not found.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 40; ++i) {
            TIniFile ini(AnsiString("C:\\cfg\\f").append(std::to_string(i)).append(".ini"));
            if (round == 0)
                ini.WriteInteger("s", "k", i);
            EXPECT_EQ(ini.ReadInteger("s", "k", -1), i);
        }
}

} // namespace

// ---------------------------------------------------------------------------
// A file held by its writer: the same bytes as TIniFile's writes, one new
// file for many writes when they are deferred, and a change by someone else
// read again.

struct THeldWrite {
    const char* section;
    const char* key;
    const char* value;
};

// The third write hits the first key in other case, and the last one empties k, so the end result
// is a.prj=0, b.prj=1, c.prj=1 and an empty k. " padded " has to be quoted in the file to keep its
// blanks.
const std::vector<THeldWrite> kHeldWrites = {
    {"Lists", "C:\\a.prj", "1"}, {"Lists", "C:\\b.prj", "1"}, {"lists", "c:\\A.PRJ", "0"},
    {"Other", "k", " padded "},  {"Lists", "C:\\c.prj", "1"}, {"Other", "k", ""}};

TEST_F(IniFileTest, AHeldFileWritesTheBytesThatTIniFileWrites)
{
    const std::string start = ";kept\r\n[Lists]\r\nC:\\a.prj=2\r\n[Tail]\r\nx=1";
    const AnsiString other = "C:\\cfg\\b.ini";
    Put(start);
    WriteHostFile(prefix.HostOfC("C:\\cfg\\b.ini"), start);
    THeldIniFile held(name);
    // Both files start from the same bytes and are compared after each write, so a difference is
    // reported at the write that made it.
    for (const THeldWrite& w : kHeldWrites) {
        held.WriteString(w.section, w.key, w.value);
        TIniFile(other).WriteString(w.section, w.key, w.value);
        EXPECT_EQ(Bytes(), ReadHostFile(prefix.HostOfC("C:\\cfg\\b.ini"))) << w.key;
        EXPECT_EQ(held.View().ReadString(w.section, w.key, "?"), w.value);
    }
    // Its own writes must not look like changes from outside, or the count would rise with them.
    EXPECT_EQ(held.Reads(), 1u) << "read once, written from what it holds";
    EXPECT_EQ(FolderEntries(prefix.HostOfC("C:\\cfg")), (std::set<std::string> {"a.ini", "b.ini"}));
}

TEST_F(IniFileTest, DeferredWritesGoToTheFileAtOnceAtCommit)
{
    Put("[Lists]\r\nC:\\a.prj=2\r\n");
    THeldIniFile held(name);
    held.Defer();
    for (const THeldWrite& w : kHeldWrites)
        held.WriteString(w.section, w.key, w.value);
    EXPECT_EQ(Bytes(), "[Lists]\r\nC:\\a.prj=2\r\n") << "nothing written before the commit";
    EXPECT_EQ(held.View().ReadString("Lists", "C:\\c.prj", "?"), "1") << "but read as held";
    EXPECT_EQ(held.ListedKeyCount("Lists"), 3u);
    // The index counts from 0: a.prj is at 0, so the list from 1 starts with b.prj.
    EXPECT_EQ(held.ListedKeysFrom("Lists", 1), (Keys {"C:\\b.prj", "C:\\c.prj"}));
    held.Commit();
    EXPECT_EQ(Bytes(), "[Lists]\r\nC:\\a.prj=0\r\nC:\\b.prj=1\r\nC:\\c.prj=1\r\n\r\n[Other]\r\nk=\r\n");
}

// Someone else changes the file meanwhile: the held file reads it again, and
// writes not yet committed are made to what it holds then.
TEST_F(IniFileTest, AHeldFileChangedMeanwhileIsReadAgain)
{
    Put("[Lists]\r\nC:\\a.prj=1\r\n");
    THeldIniFile held(name);
    held.Defer();
    held.WriteString("Lists", "C:\\b.prj", "1");
    // Taken after the first deferred write, so that only the reading caused by the Put below is
    // counted.
    const std::uint64_t reads = held.Reads();
    Put("[Lists]\r\nC:\\x.prj=1\r\nC:\\y.prj=0\r\n");
    EXPECT_EQ(held.View().ReadString("Lists", "C:\\y.prj", "?"), "0");
    EXPECT_EQ(held.Reads(), reads + 1);
    held.Commit();
    // b.prj is added to the new content. The a.prj that the file held before does not come back,
    // since only the deferred write is carried over.
    EXPECT_EQ(Bytes(), "[Lists]\r\nC:\\x.prj=1\r\nC:\\y.prj=0\r\nC:\\b.prj=1\r\n");
}

TEST_F(IniFileTest, AHeldFileThatCannotBeReplacedRefusesTheFirstDeferredWrite)
{
    Put("[Lists]\r\n");
    ::chmod(host.c_str(), 0444);
    THeldIniFile held(name);
    held.Defer();
    // The refusal comes at the write itself, though it is deferred, so the caller learns of it
    // before handing over more. The Commit below then has nothing to write and must not throw.
    ExpectWriteError([&] { held.WriteString("Lists", "C:\\a.prj", "1"); }, name);
    held.Commit();
    EXPECT_EQ(Bytes(), "[Lists]\r\n");
}

// A view handed out is one look at the file: a later write does not change
// what it reads.
TEST_F(IniFileTest, AViewOfAHeldFileKeepsWhatItSaw)
{
    Put("[s]\r\nk=old\r\n");
    THeldIniFile held(name);
    const TIniView before = held.View();
    // This write is not deferred, so the file changes at once, as the fresh TIniFile below
    // confirms.
    held.WriteString("s", "k", "new");
    EXPECT_EQ(before.ReadString("s", "k", ""), "old");
    EXPECT_EQ(held.View().ReadString("s", "k", ""), "new");
    EXPECT_EQ(TIniFile(name).ReadString("s", "k", ""), "new");
}
