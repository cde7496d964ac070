// The tool's answers to a migration's questions, against the real project
// manager: a name clash gets the first free number, and a name never
// grows past what the input box takes.

#include "cli/CliDialogs.h"
#include "platform/Dialogs.h"
#include "store/ZPelmorProject.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

namespace {

struct TNumberedCase {
    const char* name;
    friend void PrintTo(const TNumberedCase& c, std::ostream* os) { *os << c.name; }
    AnsiString base;
    int number;
    std::size_t maxLength;
    AnsiString expected;
};

class NumberedNameTest : public testing::TestWithParam<TNumberedCase> {};

TEST_P(NumberedNameTest, AppendsTheNumberWithinTheLimit)
{
    const TNumberedCase& c = GetParam();
    const AnsiString name = NumberedName(c.base, c.number, c.maxLength);
    EXPECT_EQ(AnsiToUtf8Lenient(name), AnsiToUtf8Lenient(c.expected));
    // The limit counts bytes, so a double-byte character uses up two of it.
    EXPECT_LE(name.size(), c.maxLength);
}

// In FullLength the suffix " (2)" takes 4 of the 255 bytes and leaves 251 for the base. In the
// double-byte case the base has 250 + 2 + 1 = 253 bytes; a cut at 251 would keep half a character,
// so 250 remain and the result is 254 bytes long. An empty base gets the number without the
// leading space.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberedNameTest,
    testing::Values(TNumberedCase {"Short", "Daily", 2, 255, "Daily (2)"},
                    TNumberedCase {"TwoDigits", "Daily", 12, 255, "Daily (12)"},
                    TNumberedCase {"Empty", "", 2, 255, "(2)"},
                    TNumberedCase {"FullLength", AnsiString(255, 'a'), 2, 255, AnsiString(251, 'a') + " (2)"},
                    // The cut falls between the bytes of a character whose
                    // second byte is "\": the whole character goes.
                    TNumberedCase {"CutInsideADoubleByteCharacter", AnsiString(250, 'a') + Ansi("表") + "b", 2, 255,
                                   AnsiString(250, 'a') + " (2)"}),
    [](const auto& tested) { return std::string(tested.param.name); });

struct TRenameCase {
    const char* name;
    friend void PrintTo(const TRenameCase& c, std::ostream* os) { *os << c.name; }
    std::vector<const char*> before;   // the listed projects' names, in list order
    std::vector<const char*> after;
    std::vector<const char*> told;     // the renames, as the report gives them
};

class RenameTest : public testing::TestWithParam<TRenameCase> {
protected:
    // A new fixture is built for each case, so no project files carry over from one case to the
    // next.
    TTempPrefix prefix;
};

TEST_P(RenameTest, TheManagerTakesTheFirstFreeNumber)
{
    const TRenameCase& c = GetParam();
    const AnsiString folder = "C:\\New\\";
    AnsiString list = "[Lists]\r\n";
    // The files are p0.prj, p1.prj and so on, so paths stay distinct while the names inside them
    // may repeat. The list is written in the same order, which decides who gets renamed.
    for (std::size_t i = 0; i < c.before.size(); ++i) {
        const AnsiString file = folder + "p" + std::to_string(i) + ".prj";
        WriteHostFile(prefix.HostOfC(file), "[Project]\r\nName=" + AnsiString(c.before[i]) + "\r\n");
        list += file + "=1\r\n";
    }
    WriteHostFile(prefix.HostOfC(folder + "_pelmor.prj"), list);
    std::ostringstream err;
    TConsole console(err, false);
    TCliDialogs dialogs(TReplacePolicy::Never, TClashPolicy::Rename, console);
    TZPelmorProjectManager manager(folder + "_pelmor.prj");
    {
        // The dialogs answer only within this block, which has to cover both PrepareList and
        // SettleRename. The messages are compared after it.
        const TScopedDialogs installed(dialogs);
        manager.PrepareList("");
        dialogs.SettleRename();
    }

    std::vector<AnsiString> names;
    for (const TZProjectSection& project : manager.ProjectSections)
        names.push_back(project.Name);
    EXPECT_EQ(names, std::vector<AnsiString>(c.after.begin(), c.after.end()));
    // The whole vector is compared, so NoClash also proves that nothing is told when nothing is
    // renamed.
    EXPECT_EQ(console.Messages(), std::vector<AnsiString>(c.told.begin(), c.told.end()));
}

// An earlier project gives way and the last bearer keeps the name. With three "A", the first
// becomes "A (2)", the second finds that taken and becomes "A (3)", and the third stays "A". A
// number borne further down the list counts as taken too: with "Daily (2)" in third place, the
// first "Daily" goes straight to "Daily (3)". NoClash shows that names differing in letter case do
// not clash.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenameTest,
    testing::Values(
        TRenameCase {"NoClash", {"Daily", "daily"}, {"Daily", "daily"}, {}},
        TRenameCase {"OneClash",
                     {"Daily", "Daily"},
                     {"Daily (2)", "Daily"},
                     {"name clash: the project named \"Daily\" is renamed \"Daily (2)\" in the target list"}},
        TRenameCase {"TheNextNumberIsTaken",
                     {"Daily", "Daily", "Daily (2)"},
                     {"Daily (3)", "Daily", "Daily (2)"},
                     {"name clash: the project named \"Daily\" is renamed \"Daily (3)\" in the target list"}},
        TRenameCase {"ThreeOfOneName",
                     {"A", "A", "A"},
                     {"A (2)", "A (3)", "A"},
                     {"name clash: the project named \"A\" is renamed \"A (2)\" in the target list",
                      "name clash: the project named \"A\" is renamed \"A (3)\" in the target list"}},
        TRenameCase {"NoNames",
                     {"", ""},
                     {"(2)", ""},
                     {"name clash: the project named \"\" is renamed \"(2)\" in the target list"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// With nobody to ask and no renaming allowed, the clash ends the
// registration instead of asking for ever.
TEST(FailPolicyTest, AClashRaisesInsteadOfAsking)
{
    TTempPrefix prefix;
    WriteHostFile(prefix.HostOfC("C:\\New\\a.prj"), "[Project]\r\nName=Daily\r\n");
    WriteHostFile(prefix.HostOfC("C:\\New\\b.prj"), "[Project]\r\nName=Daily\r\n");
    // The same pair of names as in OneClash, where the Rename policy gives "Daily (2)"; only the
    // policy differs here.
    WriteHostFile(prefix.HostOfC("C:\\New\\_pelmor.prj"), "[Lists]\r\nC:\\New\\a.prj=1\r\nC:\\New\\b.prj=1\r\n");
    std::ostringstream err;
    TConsole console(err, false);
    TCliDialogs dialogs(TReplacePolicy::Never, TClashPolicy::Fail, console);
    const TScopedDialogs installed(dialogs);
    TZPelmorProjectManager manager("C:\\New\\_pelmor.prj");
    EXPECT_THROW(manager.PrepareList(""), EDialogUnavailable);
}

} // namespace
