// Our settings engine beside the system's profile functions: files that
// TIniFile writes are read back through GetPrivateProfileStringA, and files
// that WritePrivateProfileStringA writes are read through TIniFile; both
// must give the same answers. The differences that we keep on purpose are
// named where a case meets them:
//  - Letter case: the system folds every letter its locale knows (full-width
//    ones too); the files' rule is that of ASCII letters only, so that a
//    name's bytes never depend on the machine's locale.
//  - A line that begins with ";" carries nothing in the files' rule; the
//    system's lookup of a key ";C:\c.prj" would still find it. No key of
//    ours begins with ";", so the table asks only for the key list, where
//    the two agree.
//  - What goes to disk: the system rewrites the file in place and may
//    respell lines it did not change; ours writes a whole new file beside it
//    and puts it in place, keeping every byte it does not change. Only
//    answers are compared, never bytes.
#include "platform/AnsiString.h"
#include "platform/IniFile.h"
#include "support/TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct TWrite {
    const char* section;
    std::string key;
    std::string value;
};

struct TQuery {
    const char* section;
    const char* key;   // nullptr: the section's key list
};

struct TFidelityCase {
    const char* name;
    std::string before;             // the file's bytes first (empty: no file)
    std::vector<TWrite> writes;
    std::vector<TQuery> queries;
};

// ソ and 表 end in the byte of "\"; 日次 is plain Shift-JIS.
const std::string kSo = "\x83\x5C";
const std::string kHyo = "\x95\x5C";
const std::string kNichiji = "\x93\xFA\x8E\x9F";

std::string LongKeys()
{
    std::string lists = "[Lists]\r\n";
    for (int i = 0; i < 400; ++i)
        lists += "C:\\Program Files\\Pelmor\\project-number-" + std::to_string(i) + ".prj=1\r\n";
    return lists;
}

std::vector<TFidelityCase> Cases()
{
    return {
        {.name = "WriteIntoMissingFile",
         .before = "",
         .writes = {{"Lists", "C:\\a.prj", "1"}, {"Lists", "C:\\b.prj", "0"}, {"Project", "Name", "Daily"}},
         .queries = {{"Lists", "C:\\a.prj"}, {"Lists", "C:\\b.prj"}, {"Lists", nullptr}, {"Project", "Name"}}},
        {.name = "ShiftJisWithBackslashSecondByte",
         .before = "[Lists]\r\nC:\\" + kSo + "\\" + kHyo + ".prj=1\r\n",
         .writes = {{"Lists", "C:\\" + kNichiji + "\\" + kSo + ".prj", "1"},
                    {"Project", "Name", kHyo + kSo}},
         .queries = {{"Lists", nullptr}, {"Project", "Name"}}},
        {.name = "CaseOfSectionsAndKeys",
         .before = "[lists]\r\nc:\\A.PRJ=1\r\n[PROJECT]\r\nname=x\r\n",
         .writes = {{"Lists", "C:\\a.prj", "0"}, {"Project", "NAME", "y"}},
         .queries = {{"LISTS", "C:\\A.prj"}, {"lists", nullptr}, {"project", "Name"}}},
        {.name = "WhitespaceAroundNamesAndValues",
         .before = "[ Project ]\r\n  Name  =  Daily  \r\n\tVersion\t=\t1\t\r\n",
         .writes = {{"Project", "Destination", "D:\\Backup"}},
         .queries = {{"Project", "Name"}, {"Project", "Version"}, {"Project", "Destination"}, {"Project", nullptr}}},
        {.name = "DuplicateKeysAndSections",
         .before = "[Lists]\r\nC:\\a.prj=1\r\nC:\\a.prj=0\r\n[Lists]\r\nC:\\b.prj=1\r\n",
         .writes = {{"Lists", "C:\\a.prj", "5"}},
         .queries = {{"Lists", "C:\\a.prj"}, {"Lists", "C:\\b.prj"}}},
        {.name = "MissingSectionAndKey",
         .before = "[Project]\r\nName=x\r\n",
         .writes = {{"ExecuteOption", "Interval", "90"}},
         .queries = {{"Nothing", "Name"}, {"Project", "Nothing"}, {"Nothing", nullptr}, {"ExecuteOption", "Interval"}}},
        {.name = "CommentsAndBlankLines",
         .before = ";Pelmor for Windows 9x/NT Initilization File\r\n;x\r\n\r\n[Lists]\r\n;C:\\c.prj=1\r\n\r\nC:\\a.prj=1\r\n",
         .writes = {{"Lists", "C:\\b.prj", "1"}},
         .queries = {{"Lists", nullptr}, {"Lists", "C:\\a.prj"}}},
        {.name = "ValueOfMoreThan2047Bytes",
         .before = "[Project]\r\nName=" + std::string(3000, 'n') + "\r\n",
         .writes = {{"Project", "Destination", std::string(2500, 'd')}},
         .queries = {{"Project", "Name"}, {"Project", "Destination"}}},
        {.name = "KeyListBeyondTheBuffer",
         .before = LongKeys(),
         .writes = {{"Lists", "C:\\last.prj", "1"}},
         .queries = {{"Lists", nullptr}, {"Lists", "C:\\last.prj"}}},
        {.name = "EmptyValue",
         .before = "[ExecuteOption]\r\nTime0=\r\n",
         .writes = {{"ExecuteOption", "Time1", ""}},
         .queries = {{"ExecuteOption", "Time0"}, {"ExecuteOption", "Time1"}, {"ExecuteOption", nullptr}}},
    };
}

// A key list as text, without the zero bytes at its end: the system counts
// none after a key that the buffer cut short, and one after a whole one.
std::string WithoutClosingZeros(std::string text)
{
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// The system's answer: the value (cut to 2,047 bytes), or the key list as
// the 16,384-byte buffer delivers it, each key followed by a zero byte.
std::string SystemRead(const std::string& file, const TQuery& query)
{
    std::string buffer(query.key ? 2048 : 16384, '\0');
    // A key list of a section that is not there is empty, not the default.
    const DWORD length = ::GetPrivateProfileStringA(query.section, query.key, query.key ? "<default>" : "", buffer.data(),
                                                    static_cast<DWORD>(buffer.size()), file.c_str());
    buffer.resize(length);
    return WithoutClosingZeros(buffer);
}

std::string EngineRead(const std::string& file, const TQuery& query)
{
    const TIniFile ini(file);
    if (query.key)
        return ini.ReadString(query.section, query.key, "<default>");
    std::vector<AnsiString> keys;
    ini.ReadSection(query.section, keys);
    std::string joined;
    for (const AnsiString& key : keys)
        joined += key + '\0';
    return WithoutClosingZeros(joined);
}

// The system's key list may end in a key cut short, as ours may; a zero byte
// closes each whole key.
std::string Printable(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += c == '\0' ? std::string("|") : std::string(1, c);
    return out.size() > 200 ? out.substr(0, 100) + "..." + out.substr(out.size() - 100) : out;
}

std::string SystemSections(const std::string& file)
{
    std::string buffer(16384, '\0');
    buffer.resize(::GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str()));
    return buffer;
}

class ProfileFidelityTest : public ::testing::TestWithParam<TFidelityCase> {
protected:
    std::string FileFor(const char* direction)
    {
        const auto path = temp_.Path().Join(std::string(GetParam().name) + "-" + direction + ".ini");
        if (!GetParam().before.empty())
            WriteWinFile(path, GetParam().before);
        return *Utf8ToAnsi(path.Text());
    }

private:
    TTempFolder temp_;
};

TEST_P(ProfileFidelityTest, WhatOurEngineWritesTheSystemReadsAlike)
{
    const std::string file = FileFor("ours");
    TIniFile ini(file);
    for (const TWrite& write : GetParam().writes)
        ini.WriteString(write.section, write.key, write.value);
    for (const TQuery& query : GetParam().queries)
        EXPECT_EQ(Printable(EngineRead(file, query)), Printable(SystemRead(file, query)))
            << "[" << query.section << "] " << (query.key ? query.key : "(keys)");
    for (const TWrite& write : GetParam().writes)
        EXPECT_NE(FoldAnsiCase(SystemSections(file)).find(FoldAnsiCase(write.section) + '\0'), std::string::npos)
            << write.section;
}

TEST_P(ProfileFidelityTest, WhatTheSystemWritesOurEngineReadsAlike)
{
    const std::string file = FileFor("system");
    for (const TWrite& write : GetParam().writes)
        ASSERT_TRUE(::WritePrivateProfileStringA(write.section, write.key.c_str(), write.value.c_str(), file.c_str()));
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());   // the system's cache to disk
    for (const TQuery& query : GetParam().queries)
        EXPECT_EQ(Printable(EngineRead(file, query)), Printable(SystemRead(file, query)))
            << "[" << query.section << "] " << (query.key ? query.key : "(keys)");
}

INSTANTIATE_TEST_SUITE_P(PartCases, ProfileFidelityTest, ::testing::ValuesIn(Cases()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ProfileFidelity, TheSystemCodePageIs932)
{
    // Under any other, the system's A functions would not speak Shift-JIS
    // and the table above would compare nothing of it.
    EXPECT_EQ(::GetACP(), 932u);
}

} // namespace
