/*
 * Runs shell delete operations and checks whether files end up in the trash, are removed for good
 * or stay where they are. Each test starts with a fresh home folder, and the trash is looked for
 * below it, so its contents stem from that test alone. A trashed file is checked in two places,
 * its content under files and its record under info, which are tied together by name. As the files
 * are gone afterwards, their resolved paths have to be noted before the deletion. The remaining
 * tests cover refusals, where neither the files nor the trash may be touched.
 */
#include "ShellFileOperationFixture.h"
#include "support/ThrowawayHome.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The Path value of a .trashinfo: the absolute path with every byte but the
// unreserved ones and "/" percent-escaped.
std::string UriEscaped(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned, because a negative char for bytes above 127 would give a negative index
    // into hex.
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            // The upper four bits give the first digit and the lower four the second: a space,
            // 0x20, becomes %20, and "表" in UTF-8 becomes %E8%A1%A8.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::vector<std::string> Lines(const std::string& hostPath)
{
    // A file that cannot be opened gives no lines, which the callers notice by the count.
    std::ifstream in(hostPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::set<std::string> NamesIn(const std::string& hostFolder)
{
    std::set<std::string> names;
    std::error_code ec;
    // With the error code a missing folder gives an empty set instead of an exception.
    for (const auto& entry : fs::directory_iterator(hostFolder, ec))
        names.insert(entry.path().filename().string());
    return names;
}

// A test that wants files removed for good leaves out FOF_ALLOWUNDO, and one that deletes folders
// leaves out FOF_FILESONLY.
constexpr FILEOP_FLAGS kDeleteFlags = FOF_SILENT | FOF_ALLOWUNDO | FOF_FILESONLY;

class ShellDeleteTest : public ShellFileOperationFixture {
protected:
    // An empty throwaway home: no ~/.local/share yet.
    void SetUp() override
    {
        home = FreshThrowawayHome();
        // Only the path is put together here. The folder is not made, so tests can check that a
        // refused operation did not make it either.
        trash = home + "/.local/share/Trash";
    }

    // The original path as the trash records it.
    std::string Original(const std::string& utf8) const { return fs::canonical(Host(utf8)).string(); }

    void ExpectTrashed(const std::string& trashName, const std::string& original, const std::string& content) const
    {
        EXPECT_EQ(ReadHostFile(trash + "/files/" + trashName), content);
        const auto info = Lines(trash + "/info/" + trashName + ".trashinfo");
        // Must end the check on a mismatch, since the three lines are read by index below.
        ASSERT_EQ(info.size(), 3u);
        EXPECT_EQ(info[0], "[Trash Info]");
        EXPECT_EQ(info[1], "Path=" + UriEscaped(original));
        // Only the form of the date is checked, as the moment of the deletion is not known here.
        EXPECT_TRUE(std::regex_match(info[2], std::regex("DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d")))
            << info[2];
    }

    std::string home;
    std::string trash;
};

} // namespace

TEST_F(ShellDeleteTest, AllowUndoMovesFilesToTheTrashWithTheirInfo)
{
    // The trash and its parent folders are missing, so the deletion has to make the whole chain
    // itself.
    ASSERT_FALSE(HostExists(home + "/.local"));
    Put("C:\\P\\a.prj", "a");
    Put("C:\\データ\\表.prj", "sjis");
    // Taken before the deletion: canonical throws for a path that no longer exists.
    const std::string originalA = Original("C:\\P\\a.prj");
    const std::string originalSjis = Original("C:\\データ\\表.prj");
    // Nothing of the trash may land in the current folder.
    const std::string scratch = prefix.Root() + "/cwd";
    MakeHostDirs(scratch);
    char saved[PATH_MAX];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(::chdir(scratch.c_str()), 0);

    const auto outcome = Delete({"C:\\P\\a.prj", "C:\\データ\\表.prj"}, kDeleteFlags | FOF_NOCONFIRMATION);
    // The current folder belongs to the whole process, so it is put back before any check can end
    // the test.
    ASSERT_EQ(::chdir(saved), 0);

    EXPECT_EQ(outcome.aborted, 0);
    EXPECT_FALSE(Exists("C:\\P\\a.prj"));
    EXPECT_FALSE(Exists("C:\\データ\\表.prj"));
    ExpectTrashed("a.prj", originalA, "a");
    ExpectTrashed("表.prj", originalSjis, "sjis");
    EXPECT_TRUE(NamesIn(scratch).empty());
}

TEST_F(ShellDeleteTest, NameAlreadyInTheTrashKeepsBoth)
{
    Put("C:\\P\\a.prj", "first");
    ASSERT_EQ(Delete({"C:\\P\\a.prj"}, kDeleteFlags).aborted, 0);
    Put("C:\\P\\a.prj", "second");
    ASSERT_EQ(Delete({"C:\\P\\a.prj"}, kDeleteFlags).aborted, 0);

    // The name given to the second file is left open; what counts is that each name under files
    // has its record under info.
    const auto names = NamesIn(trash + "/files");
    ASSERT_EQ(names.size(), 2u);
    ASSERT_EQ(NamesIn(trash + "/info").size(), 2u);
    std::set<std::string> contents;
    for (const auto& name : names) {
        const auto info = Lines(trash + "/info/" + name + ".trashinfo");
        ASSERT_GE(info.size(), 2u);
        // The file itself is gone, so its folder is resolved and the name added. Both records hold
        // the same original path.
        EXPECT_EQ(info[1], "Path=" + UriEscaped(fs::canonical(Host("C:\\P")).string() + "/a.prj"));
        contents.insert(ReadHostFile(trash + "/files/" + name));
    }
    // Had the second file overwritten the first, only "second" would be left.
    EXPECT_EQ(contents, (std::set<std::string>{"first", "second"}));
}

TEST_F(ShellDeleteTest, WithoutAllowUndoRemovesTheFiles)
{
    Put("C:\\P\\a.prj", "a");
    Put("C:\\P\\b.prj", "b");

    // Neither FOF_ALLOWUNDO nor FOF_SILENT is set, so the files bypass the trash and each one
    // appears as a step in the progress.
    const auto outcome = Delete({"C:\\P\\a.prj", "C:\\P\\b.prj"}, FOF_FILESONLY);

    EXPECT_EQ(outcome.aborted, 0);
    EXPECT_FALSE(Exists("C:\\P\\a.prj"));
    EXPECT_FALSE(Exists("C:\\P\\b.prj"));
    EXPECT_FALSE(HostExists(trash));
    EXPECT_EQ(dialogs.progressSteps, (std::vector<AnsiString>{"C:\\P\\a.prj", "C:\\P\\b.prj"}));
    EXPECT_EQ(dialogs.progressOpen, 0);
}

// ---------------------------------------------------------------------------
// No usable trash: a Trash that is a plain file cannot take anything.

struct TForGoodCase {
    const char* name;
    friend void PrintTo(const TForGoodCase& c, std::ostream* os) { *os << c.name; }
    std::deque<bool> answers;
    bool keptA;
    bool keptB;
    // True as soon as one file was kept, even if the other was deleted.
    bool aborted;
};

class ShellDeleteNoTrashTest : public ShellDeleteTest, public ::testing::WithParamInterface<TForGoodCase> {};

TEST_P(ShellDeleteNoTrashTest, DeletesForGoodOnlyOnTheUsersOwnYes)
{
    const auto& c = GetParam();
    // With a plain file in its place, no files or info folder can be made below this path.
    WriteHostFile(trash, "not a folder");
    Put("C:\\P\\a.prj", "a");
    Put("C:\\P\\b.prj", "b");
    dialogs.deleteForGoodAnswers = c.answers;

    // FOF_NOCONFIRMATION answers no question of this kind.
    const auto outcome = Delete({"C:\\P\\a.prj", "C:\\P\\b.prj"}, kDeleteFlags | FOF_NOCONFIRMATION);

    // Each file gets its own question, and a No to the first does not end the run.
    EXPECT_EQ(dialogs.deleteForGoodQuestions, (std::vector<AnsiString>{"C:\\P\\a.prj", "C:\\P\\b.prj"}));
    EXPECT_EQ(Exists("C:\\P\\a.prj"), c.keptA);
    EXPECT_EQ(Exists("C:\\P\\b.prj"), c.keptB);
    EXPECT_EQ(outcome.aborted != 0, c.aborted);
    EXPECT_TRUE(dialogs.messages.empty());
}

// NoThenYes keeps a.prj, still deletes b.prj and reports an abort because of the one refusal.
INSTANTIATE_TEST_SUITE_P(Cases, ShellDeleteNoTrashTest,
                         ::testing::Values(TForGoodCase{"Yes", {true, true}, false, false, false},
                                           TForGoodCase{"No", {false, false}, true, true, true},
                                           TForGoodCase{"NoThenYes", {false, true}, true, false, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------
// Nothing is deleted when any entry cannot be

struct TDeleteNothingCase {
    const char* name;
    friend void PrintTo(const TDeleteNothingCase& c, std::ostream* os) { *os << c.name; }
    // Each list begins with a file that could be deleted, so its survival shows that the whole
    // list is checked first.
    std::vector<std::string> from;
};

class ShellDeleteNothingDoneTest : public ShellDeleteTest,
                                   public ::testing::WithParamInterface<TDeleteNothingCase> {};

TEST_P(ShellDeleteNothingDoneTest, ReportsAnAbortAndDeletesNothing)
{
    Put("C:\\P\\a.prj", "a");
    dialogs.messageAnswers = {IDOK};

    const auto outcome = Delete(GetParam().from, kDeleteFlags);

    EXPECT_NE(outcome.aborted, 0);
    EXPECT_TRUE(Exists("C:\\P\\a.prj"));
    // Not even an empty trash may be left behind by a refused operation.
    EXPECT_FALSE(HostExists(trash));
    ExpectOneErrorBox();
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellDeleteNothingDoneTest,
                         ::testing::Values(TDeleteNothingCase{"LaterFileMissing", {"C:\\P\\a.prj", "C:\\P\\gone.prj"}},
                                           TDeleteNothingCase{"NamesNothing", {"C:\\P\\a.prj", "Q:\\P\\b.prj"}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ShellDeleteTest, EmptyFromListSucceedsWithNothingToDo)
{
    EXPECT_EQ(Delete({}, kDeleteFlags).aborted, 0);
    EXPECT_EQ(Delete({}, 0).aborted, 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ShellDeleteTest, FoldersAreSkippedUnderFilesOnlyAndTrashedOtherwise)
{
    Put("C:\\P\\sub\\inner.prj", "inner");

    // Skipping the folder counts as success, as it does when copying.
    EXPECT_EQ(Delete({"C:\\P\\sub"}, kDeleteFlags).aborted, 0);
    EXPECT_TRUE(Exists("C:\\P\\sub\\inner.prj"));

    EXPECT_EQ(Delete({"C:\\P\\sub"}, FOF_SILENT | FOF_ALLOWUNDO).aborted, 0);
    EXPECT_FALSE(Exists("C:\\P\\sub"));
    // The folder is moved as a whole, so its content is found below its name in the trash.
    EXPECT_EQ(ReadHostFile(trash + "/files/sub/inner.prj"), "inner");
}

TEST_F(ShellDeleteTest, NeverDeletesADrive)
{
    Put("C:\\P\\a.prj", "a");
    dialogs.messageAnswers = {IDOK};

    // The path has the form of an entry in a folder but resolves to the root of the drive, so the
    // check must look at the resolved path. FOF_FILESONLY is left out because it would skip a
    // folder without an error.
    const auto outcome = Delete({"C:\\P\\.."}, FOF_SILENT | FOF_ALLOWUNDO);

    EXPECT_NE(outcome.aborted, 0);
    ExpectOneErrorBox();
    EXPECT_TRUE(Exists("C:\\P\\a.prj"));
}

TEST_F(ShellDeleteTest, FileInAReadOnlyFolderIsNotDeleted)
{
    Put("C:\\P\\a.prj", "a");
    // Taking a name out of a folder needs write permission on the folder, not on the file. As root
    // ignores these bits, the test needs an ordinary user.
    ASSERT_EQ(::chmod(Host("C:\\P").c_str(), 0555), 0);
    dialogs.messageAnswers = {IDOK};

    const auto outcome = Delete({"C:\\P\\a.prj"}, kDeleteFlags);

    EXPECT_NE(outcome.aborted, 0);
    ExpectOneErrorBox();
    EXPECT_TRUE(Exists("C:\\P\\a.prj"));
    // A move that fails must not leave a copy behind in the trash.
    EXPECT_FALSE(HostExists(trash + "/files/a.prj"));
}
